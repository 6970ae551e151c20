// quillon-cli report after a real search of a devsim fleet: the page holds every device of the
// fleet once, the conflict the search saw first, the network's texts as text; and the report
// of the search list that search left beside the program holds the same devices.
#include "support/Lab.h"

#include "app/AtomicFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds a devsim device from just kind, address, MAC, firmware and model.
json Device(const char* kind, const char* address, const char* mac, const char* firmware, const char* model)
{
    return {{"kind", kind}, {"address", address}, {"mac", mac}, {"firmware", firmware}, {"model", model}};
}

// The part of the page from the devices section on.
std::string DeviceTables(const std::string& page)
{
    // Returns an empty string when the section is missing, so every count below is then 0 and each
    // device check fails.
    const std::size_t start = page.find("<section class=\"devices\">");
    return start == std::string::npos ? std::string() : page.substr(start);
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Restarting one character after each match counts overlapping matches, e.g. "aa" in "aaa"
    // gives 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ReportCommand, RecordsEveryDeviceOfARealSearchAndOfTheListItLeft)
{
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "the lab needs root to create network namespaces";
    testing::Lab lab;
    const json devices = json::array({
        Device("camera", "192.168.0.21", "00:1A:2B:00:21:01", "R2K-T7Q-K3-V2.1.10", "IPC-2100"),
        Device("camera", "192.168.0.22", "00:1A:2B:00:21:02", "R2K-T7Q-K3-V2.1.4", "IPC-2100"),
        Device("camera", "192.168.0.9", "00:1A:2B:00:21:03", "R2K-T7Q-K3-V2.1.10", "IPC-2100"),
        // Two cameras answering with one address.
        Device("camera", "192.168.0.30", "00:1A:2B:00:30:01", "R2K-260-K3-V3.0.1", "IPC<b>\"5\""),
        Device("camera", "192.168.0.30", "00:1A:2B:00:30:02", "R2K-260-K3-V3.0.1", "IPC<b>\"5\""),
        Device("encoder", "192.168.0.40", "00:1A:2B:00:40:01", "R5K-110-K3-V1.3.2", "ENC-4"),
    });
    lab.StartFleet({{"devices", devices}});
    const std::string cli = lab.InstallCli();
    const std::string out = lab.Folder() + "live.html";

    const testing::CommandResult live = lab.RunInHost({cli, "report", "--wait", "1", "--out", out});
    ASSERT_EQ(live.status, 0) << live.err;
    // The command prints only the path it wrote, followed by a newline.
    EXPECT_EQ(live.out, out + "\n");
    const std::string page = ReadWholeFile(out).value_or("");
    const std::string tables = DeviceTables(page);
    // Each MAC appears once in the tables, the conflicting pair included, so neither device of the
    // shared address is dropped or doubled.
    for (const json& device : devices)
        EXPECT_EQ(Occurrences(tables, device["mac"].get<std::string>()), 1u) << device["mac"];
    EXPECT_EQ(Occurrences(tables, "<tr class=\"channel\">"), 4u) << "the encoder's four channels";
    EXPECT_NE(page.find("<dt>Adapter</dt><dd>192.168.0.1</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Source</dt><dd>live search</dd>"), std::string::npos);
    // The live report must record when it searched rather than "not recorded".
    EXPECT_EQ(page.find("<dt>Searched</dt><dd>not recorded</dd>"), std::string::npos);
    const std::size_t attention = page.find("<section class=\"attention\">");
    // The attention section names the second device seen at the shared address, and it comes
    // before the devices section.
    EXPECT_NE(page.find("Address conflict: 192.168.0.30 is also used by 00:1A:2B:00:30:02", attention),
              std::string::npos);
    EXPECT_LT(attention, page.find("<section class=\"devices\">"));
    // The model IPC<b>"5" appears only escaped, never as raw markup.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("IPC&lt;b&gt;&quot;5&quot;"), std::string::npos);
    // 2.1.4 is marked outdated beside 2.1.10, so the versions compare by number, not as text,
    // where "2.1.4" would sort after "2.1.10".
    EXPECT_NE(tables.find("R2K-T7Q-K3-V2.1.4<span class=\"mark\">outdated</span>"), std::string::npos);

    // The search left its list beside the program: its report holds the same devices.
    std::string list;
    // The last .csv found in the lab folder is taken as the list.
    for (const auto& entry : fs::directory_iterator(lab.Folder())) {
        if (entry.path().extension() == ".csv")
            list = entry.path().string();
    }
    ASSERT_FALSE(list.empty()) << "no search list in " << lab.Folder();
    const std::string saved = lab.Folder() + "saved.html";
    const testing::CommandResult fromList = lab.RunInHost({cli, "report", "--from", list, "--out", saved});
    ASSERT_EQ(fromList.status, 0) << fromList.err;
    const std::string savedPage = ReadWholeFile(saved).value_or("");
    for (const json& device : devices)
        EXPECT_EQ(Occurrences(DeviceTables(savedPage), device["mac"].get<std::string>()), 1u)
            << device["mac"];
    EXPECT_NE(savedPage.find("<dt>Source</dt><dd>saved list " + fs::path(list).filename().string() + "</dd>"),
              std::string::npos);
    // A report from a saved list names that file as its source and has no adapter to record.
    EXPECT_NE(savedPage.find("<dt>Adapter</dt><dd>not recorded</dd>"), std::string::npos);
}

} // namespace
} // namespace quillon
