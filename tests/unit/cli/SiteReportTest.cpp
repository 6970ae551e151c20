// The site report page, built from hand-made lists: every device once in the model tables,
// what needs attention first, device texts that stay text, firmware in natural version order
// with the outdated devices marked; and the report command's answers to its files.
#include "cli/SiteReport.h"
#include "cli/CommandLine.h"
#include "cli/NaturalVersionOrder.h"

#include "app/AboutText.h"
#include "app/AtomicFile.h"
#include "app/StringCatalogue.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace quillon::cli {
namespace {

TEST(NaturalVersionOrder, DigitRunsCompareAsNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Each case is checked both ways, so for these inputs the result must be exactly -1, 0 or 1
    // and flip its sign when the arguments swap. The 20- and 21-digit runs would overflow a 64-bit
    // integer, so digit runs must be compared without parsing them as numbers. In "A1" against
    // "a1", 'A' sorts before 'a', so text outside digit runs compares byte by byte, case included.
    // In the two build strings, 11 against 2 decides before the build numbers are reached.
    const Case cases[] = {
        {"V2.1.10", "V2.1.4", 1},
        {"R2K-T7Q-K3-V2.1.4", "R2K-T7Q-K3-V2.1.10", -1},
        {"V2.10.0", "V2.9.99", 1},
        {"V10", "V9", 1},
        {"V2.1", "V2.1.1", -1},    // a longer text with the same start is newer
        {"V2.1.04", "V2.1.4", -1}, // equal numbers: the plain byte order decides
        {"V2.1.4", "V2.1.4", 0},
        {"V99999999999999999999.1", "V100000000000000000000.0", -1}, // beyond 64 bits
        {"V2.1.4a", "V2.1.4b", -1},
        {"NR-V4.0.11-build20261201", "NR-V4.0.2-build20261231", 1},
        {"", "V1", -1},
        {"A1", "a1", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionsNaturally(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersionsNaturally(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

// The serial is made from the MAC's last two characters, for example "AA:00:00:00:00:04" gives
// "S-04", so every MAC passed in needs at least two characters.
SiteRow Device(std::string address, std::string mac, std::string model, std::string firmware,
               std::string name = "", std::string status = "", bool blocked = false)
{
    SiteRow row;
    row.address = std::move(address);
    row.mac = std::move(mac);
    row.model = std::move(model);
    row.firmware = std::move(firmware);
    row.cameraName = std::move(name);
    row.serial = "S-" + row.mac.substr(row.mac.size() - 2);
    row.status = std::move(status);
    row.blocked = blocked;
    return row;
}

// A channel row keeps the device's MAC, model, firmware and serial, and gets its own number,
// address and name (for example "Rack input 1"). Its status starts empty instead of being copied
// from the device.
SiteRow Channel(const SiteRow& device, int channel, std::string address, std::string status = "")
{
    SiteRow row = device;
    row.channel = channel;
    row.address = std::move(address);
    row.cameraName = device.cameraName + " input " + std::to_string(channel);
    row.status = std::move(status);
    return row;
}

// The status given to the two blocked devices that share 192.168.0.50.
const std::string kConflict = "The device IP address is conflict with another devices";
// Markup texts, used as names, models and a firmware version, to check that the page shows them as
// text.
const std::string kScript = "<script>alert(1)</script>";
const std::string kImage = "\"><img src=x onerror=alert(1)>";

class SiteReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English, so the report's texts match the expected strings.
        SetLanguage(kLanguageEnglish);
        // The only ENC-4 device; it gets channels 1 and 2 below. The site has seven device rows
        // and two channel rows across three models.
        const SiteRow encoder = Device("192.168.0.40", "AA:00:00:00:00:04", "ENC-4", "R5K-V1.0", "Rack");
        site.rows = {
            Device("192.168.0.10", "AA:00:00:00:00:01", "IPC-A", "K3-V2.1.10", "Lobby"),
            Device("192.168.0.9", "AA:00:00:00:00:02", "IPC-A", "K3-V2.1.4", kScript),
            Device("192.168.0.100", "AA:00:00:00:00:03", "IPC-A", "K3-V2.1.10", "Dock", "Upgrade Fail"),
            encoder,
            Channel(encoder, 1, "192.168.0.40"),
            // A channel that answers with a camera's address is no conflict: channels do not count.
            Channel(encoder, 2, "192.168.0.10", "Fail to set video stream configurations to devices"),
            Device("192.168.0.50", "AA:00:00:00:00:05", "IPC-A", "K3-V2.1.10", "Archive", kConflict, true),
            Device("192.168.0.50", "AA:00:00:00:00:06", "IPC-B" + kScript, "V1\"/><script>x()</script>",
                   kImage, kConflict, true),
            Device("192.168.0.60", "AA:00:00:00:00:07", "IPC-B" + kScript, "V0.9", "Gate", "", true),
        };
        site.adapter = "192.168.0.1";
        // Only the file name of this path appears in the report's head.
        site.source = "/home/site/Quillon_261213100000.csv";
        page = SiteReportHtml(site, 0);
    }

    // The part of the page from the section of that class to the next section.
    std::string Section(const std::string& cssClass) const
    {
        const std::size_t start = page.find("<section class=\"" + cssClass + "\">");
        EXPECT_NE(start, std::string::npos) << cssClass;
        // The part runs up to, but not including, the first "</section>" after the start, so it
        // must not contain a nested section.
        return page.substr(start, page.find("</section>", start) - start);
    }

    // The table row of the devices section that holds the MAC.
    std::string DeviceRowOf(const std::string& mac) const
    {
        const std::string devices = Section("devices");
        const std::size_t at = devices.find(mac);
        // From the first occurrence of the MAC, it goes back to the nearest "<tr" and forward to
        // the next "</tr>"; this is enough because each MAC appears once in the devices section.
        const std::size_t start = devices.rfind("<tr", at);
        return devices.substr(start, devices.find("</tr>", at) - start);
    }

    SiteList site;
    std::string page;
};

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Each search restarts one character past the last hit, so overlapping occurrences are counted
    // too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(SiteReportTest, EveryDeviceIsInTheModelTablesOnceInAddressOrderWithItsChannels)
{
    const std::string devices = Section("devices");
    for (const SiteRow& row : site.rows) {
        if (row.channel == 0) {
            EXPECT_EQ(Occurrences(devices, row.mac), 1u) << row.mac;
        }
    }
    // The prefix has no closing quote, so rows with more classes than "device" (such as an
    // outdated mark) still count: seven device rows.
    EXPECT_EQ(Occurrences(devices, "<tr class=\"device"), 7u);
    EXPECT_EQ(Occurrences(devices, "<tr class=\"channel\">"), 2u);
    // Numeric address order within a model: .9, .10, .50, .100.
    const std::size_t nine = devices.find("AA:00:00:00:00:02"), ten = devices.find("AA:00:00:00:00:01"),
                      fifty = devices.find("AA:00:00:00:00:05"), hundred = devices.find("AA:00:00:00:00:03");
    EXPECT_LT(nine, ten);
    EXPECT_LT(ten, fifty);
    EXPECT_LT(fifty, hundred);
    // The channels follow their device, before the next table.
    const std::size_t encoder = devices.find("AA:00:00:00:00:04");
    const std::size_t first = devices.find("channel 1", encoder),
                      second = devices.find("channel 2 \u00b7 192.168.0.10");
    EXPECT_LT(encoder, first);
    EXPECT_LT(first, second);
    // The table end after the encoder shows that both channel rows sit inside the encoder's model
    // table.
    EXPECT_LT(second, devices.find("</table>", encoder));
}

TEST_F(SiteReportTest, WhatNeedsAttentionComesFirstWithWhy)
{
    // The expected section order is attention, then firmware, then devices.
    EXPECT_LT(page.find("<section class=\"attention\">"), page.find("<section class=\"firmware\">"));
    EXPECT_LT(page.find("<section class=\"firmware\">"), page.find("<section class=\"devices\">"));
    const std::string attention = Section("attention");
    struct Case
    {
        const char* mac;
        const char* why; // empty: not in the section
    };
    // The array's order is the expected order within the section. 01 shares .10 with a channel and
    // 02 has outdated firmware, but neither counts as needing attention.
    const Case cases[] = {
        {"AA:00:00:00:00:05", "Address conflict: 192.168.0.50 is also used by AA:00:00:00:00:06."},
        {"AA:00:00:00:00:06", "Address conflict: 192.168.0.50 is also used by AA:00:00:00:00:05."},
        {"AA:00:00:00:00:07", "Blocked: its address conflicted or it could not be reached"},
        {"AA:00:00:00:00:03", "Failed: Upgrade Fail."},
        {"AA:00:00:00:00:04", "Channel 2 failed: Fail to set video stream configurations to devices."},
        {"AA:00:00:00:00:01", ""},
        {"AA:00:00:00:00:02", ""},
    };
    std::size_t previous = 0;
    for (const Case& c : cases) {
        const std::size_t at = attention.find("<td>" + std::string(c.mac) + "</td>");
        if (*c.why == '\0') {
            EXPECT_EQ(at, std::string::npos) << c.mac;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.mac;
        // The positions must strictly increase, which enforces the array's order: conflicts, then
        // blocked devices, then failures.
        EXPECT_GT(at, previous) << c.mac << ": conflicts, then blocked devices, then failures";
        previous = at;
        const std::size_t rowEnd = attention.find("</tr>", at);
        // The reason is looked for only in that device's row, from its MAC cell to the row's end.
        EXPECT_NE(attention.substr(at, rowEnd - at).find(c.why), std::string::npos) << c.mac;
    }
    // The conflict's own status is said by the conflict, not again as a failure.
    EXPECT_EQ(attention.find("Failed: " + kConflict), std::string::npos);
}

// The texts between '<' and '>' of a page: its tags, without the brackets.
std::vector<std::string> TagsOf(const std::string& page)
{
    std::vector<std::string> tags;
    // Each tag runs from a '<' to the next '>'. Because device texts are escaped, every '<' left
    // in the page starts a tag of the page's own.
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1))
        tags.push_back(page.substr(at + 1, page.find('>', at) - at - 1));
    return tags;
}

TEST_F(SiteReportTest, DeviceTextsStayTextAndThePageNeedsNothingBesideIt)
{
    // Escaped texts hold no '<': every tag is the page's own. None runs or loads anything.
    for (const std::string& tag : TagsOf(page)) {
        for (const char* forbidden : {"script", "img", "iframe", "link", "object", "embed", "foreignObject"})
            EXPECT_NE(tag.rfind(forbidden, 0), 0u) << tag;
        // " on" catches any event attribute, such as onerror, that follows a space in a tag.
        for (const char* forbidden : {"src=", "href=", " on"})
            EXPECT_EQ(tag.find(forbidden), std::string::npos) << tag;
    }
    // No "://" and no "url(" means the page refers to nothing outside itself.
    EXPECT_EQ(page.find("://"), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    // The markup texts appear with <, > and the quote written as entities.
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    // In the chart and the headings too: a hostile model name and firmware version.
    const std::string chart = Section("firmware");
    EXPECT_NE(chart.find("V1&quot;/&gt;&lt;script&gt;x()&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(chart.find("IPC-B&lt;script&gt;"), std::string::npos);
    // Balanced opening and closing tags show that no device text broke the page's structure.
    EXPECT_EQ(Occurrences(page, "<svg"), Occurrences(page, "</svg>"));
    EXPECT_EQ(Occurrences(page, "<tr"), Occurrences(page, "</tr>"));
}

TEST_F(SiteReportTest, OlderFirmwareThanTheModelsNewestIsMarked)
{
    struct Case
    {
        const char* mac;
        bool outdated;
    };
    const Case cases[] = {
        {"AA:00:00:00:00:02", true},                                // V2.1.4 beside V2.1.10
        {"AA:00:00:00:00:01", false},                               // the newest
        {"AA:00:00:00:00:03", false}, {"AA:00:00:00:00:04", false}, // the only version of its model
        {"AA:00:00:00:00:07", true}, // V1.0 is older than V1"/>... by byte order after "V1"
    };
    // Outdated means older than the newest firmware of the same model in natural order. 07's V0.9
    // is older than IPC-B's other version "V1\"/>…" because 0 sorts before 1 after the "V". 03
    // carries IPC-A's newest, K3-V2.1.10.
    for (const Case& c : cases)
        EXPECT_EQ(DeviceRowOf(c.mac).find("outdated") != std::string::npos, c.outdated) << c.mac;
    const std::string chart = Section("firmware");
    // The '>' and '<' around the text match only an element holding exactly that version.
    const std::size_t newest = chart.find(">K3-V2.1.10<"), older = chart.find(">K3-V2.1.4<");
    ASSERT_NE(newest, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newest, older) << "newest first";
    // The text between the two labels belongs to the newest bar: 01, 03 and 05 all carry
    // K3-V2.1.10.
    EXPECT_NE(chart.substr(newest, older - newest).find("3 devices \u00b7 newest"), std::string::npos);
    // Up to the end of the older version's chart, the text must use the singular "1 device".
    EXPECT_NE(chart.substr(older, chart.find("</svg>", older) - older).find("1 device \u00b7 outdated"),
              std::string::npos);
}

TEST_F(SiteReportTest, TheHeadSaysWhenWhereAndFromWhat)
{
    // UTC makes the formatted times the same on every machine; the setting stays in force for the
    // rest of the test process.
    setenv("TZ", "UTC", 1);
    tzset();
    site.searchedAt = 1797156000; // 2026-12-13 10:00:00 UTC
    // The report is generated one hour after the search, so Generated reads 11:00:00.
    const std::string report = SiteReportHtml(site, 1797159600);
    EXPECT_NE(report.find("<dt>Searched</dt><dd>2026-12-13 10:00:00 UTC</dd>"), std::string::npos);
    EXPECT_NE(report.find("<dt>Adapter</dt><dd>192.168.0.1</dd>"), std::string::npos);
    // Only the file name of the source path is shown, after "saved list".
    EXPECT_NE(report.find("<dt>Source</dt><dd>saved list Quillon_261213100000.csv</dd>"), std::string::npos);
    EXPECT_NE(report.find("<dt>Generated</dt><dd>2026-12-13 11:00:00 UTC</dd>"), std::string::npos);
    EXPECT_NE(report.find("Tarvex Quillon"), std::string::npos);
    EXPECT_NE(report.find("<footer>quillon-cli " + VersionNumber() + "</footer>"), std::string::npos);
    // The three models are IPC-A, the IPC-B with markup in its name, and ENC-4. The five devices
    // needing attention are 05 and 06 (conflict), 07 (blocked), 03 (failed) and 04 (failed
    // channel).
    EXPECT_NE(report.find("7 devices with 2 channels, 3 models; 5 devices need attention"),
              std::string::npos);

    // A live list of a calm site; a CSV list records no adapter.
    SiteList calm;
    calm.rows = {Device("10.0.0.2", "BB:00:00:00:00:01", "", "V1")};
    const std::string live = SiteReportHtml(calm, 0);
    EXPECT_NE(live.find("<dt>Searched</dt><dd>not recorded</dd>"), std::string::npos);
    EXPECT_NE(live.find("<dt>Adapter</dt><dd>not recorded</dd>"), std::string::npos);
    EXPECT_NE(live.find("<dt>Source</dt><dd>live search</dd>"), std::string::npos);
    EXPECT_NE(live.find("Nothing: no address conflict, no blocked device, no failed status."),
              std::string::npos);
    EXPECT_NE(live.find("Model not reported"), std::string::npos);
}

// Runs quillon-cli with the arguments; its exit status, standard output and error.
struct CliRun
{
    int status = 0;
    std::string out, error;
};

// Works like the diff tests' Run, but also captures std::cerr, so a test can check that a refusal
// is written there and not on standard output.
CliRun RunCli(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quillon-cli");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    std::ostringstream out, error;
    std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const oldError = std::cerr.rdbuf(error.rdbuf());
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldError);
    return {status, out.str(), error.str()};
}

TEST(ReportCommand, WritesThePageOfASavedListAndSaysWhatIsWrongInOneLine)
{
    // The folder is removed first, so files left by an earlier run of this test cannot change its
    // results.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "report-command";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "site.json").string(), out = (folder / "site.html").string();
    ASSERT_TRUE(WriteFileAtomically(
        list, R"({"mode": "basic", "adapter": "10.0.0.1", "devices": [{"address": "10.0.0.2",
             "mac": "CC:00:00:00:00:01", "model": "IPC-A", "firmware": "V1", "channels": []}]})"));
    // Valid JSON without devices, to be refused as not a search list.
    ASSERT_TRUE(WriteFileAtomically((folder / "not-a-list.json").string(), "{\"nothing\": 1}"));

    const CliRun written = RunCli({"report", "--from", list, "--out", out});
    EXPECT_EQ(written.status, 0) << written.error;
    // On success, the command prints only the path of the page it wrote, followed by a newline.
    EXPECT_EQ(written.out, out + "\n");
    const std::optional<std::string> html = ReadWholeFile(out);
    ASSERT_TRUE(html.has_value());
    EXPECT_EQ(html->rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html->find("CC:00:00:00:00:01"), std::string::npos);

    struct Case
    {
        std::vector<std::string> arguments;
        std::string said;
    };
    // Cases: a missing list, a file that is not a list, a missing output folder, a folder given as
    // output, --wait together with --from, and no --out.
    const Case cases[] = {
        {{"report", "--from", (folder / "missing.json").string(), "--out", out},
         "cannot read the search list"},
        {{"report", "--from", (folder / "not-a-list.json").string(), "--out", out}, "is not a search list"},
        {{"report", "--from", list, "--out", (folder / "no-such-folder" / "r.html").string()},
         "of --out does not exist"},
        {{"report", "--from", list, "--out", folder.string()}, "is a folder; give the file to write"},
        {{"report", "--from", list, "--wait", "1", "--out", out}, "give either --wait or --from, not both"},
        {{"report", "--from", list}, "--out is required"},
    };
    for (const Case& c : cases) {
        const CliRun refused = RunCli(c.arguments);
        EXPECT_EQ(refused.status, 2) << c.said;
        EXPECT_NE(refused.error.find(c.said), std::string::npos) << refused.error;
        // The whole error fits on exactly one line.
        EXPECT_EQ(std::count(refused.error.begin(), refused.error.end(), '\n'), 1) << refused.error;
        EXPECT_EQ(refused.out, "");
    }
    // A refused run leaves the page written before as it was.
    EXPECT_EQ(ReadWholeFile(out), html);
}

} // namespace
} // namespace quillon::cli
