// quillon-cli needs no root and no capability: a search, a reset, a backup and a device
// added by hand, run as the user nobody with every capability dropped, from a folder that
// user owns.
#include "support/Lab.h"

#include "app/AtomicFile.h"
#include "app/Base64.h"
#include "devices/TaskStatus.h"
#include "tasks/SearchExport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uid_t kNobody = 65534;
// The devices' own password, given on every command line; it must reach no output and no file.
constexpr const char* kPassword = "Pw-nobody-4x9";

json Camera(const char* address, const char* mac, const char* firmware)
{
    return {{"kind", "camera"},    {"address", address},     {"mac", mac},        {"firmware", firmware},
            {"model", "IPC-2100"}, {"serial2", "SN-UNPRIV"}, {"reboot_ms", 1000}, {"password", kPassword}};
}

// A folder of the user's own under the shared temporary folder: the test's checkout and the
// lab's folder may not be reachable by other users.
class UserFolder
{
public:
    UserFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillon-nobody-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~UserFolder()
    {
        if (!m_path.empty())
            fs::remove_all(m_path);
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

uid_t OwnerOf(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// The JSON list a command printed; an empty object when it printed none.
json ListOf(const testing::CommandResult& result)
{
    const json document = json::parse(result.out, nullptr, false);
    EXPECT_TRUE(document.is_object()) << "out: " << result.out << "\nerr: " << result.err;
    return document.is_object() ? document : json::object();
}

const json* RowOf(const json& document, const std::string& address)
{
    if (!document.contains("devices"))
        return nullptr;
    for (const json& row : document["devices"]) {
        if (row["address"] == address)
            return &row;
    }
    return nullptr;
}

TEST(UnprivilegedCli, SearchesResetsBacksUpAndRemembersAsAnOrdinaryUser)
{
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "the lab needs root to create network namespaces";
    testing::Lab lab;
    lab.StartFleet(
        {{"devices", json::array({Camera("192.168.0.71", "00:1A:2B:00:07:01", "R2K-T7Q-K3-V2.1.4"),
                                  Camera("192.168.0.72", "00:1A:2B:00:07:02", "R2K-T7Q-K3-V2.1.4")})}});
    UserFolder home;
    ASSERT_FALSE(home.Path().empty());
    const std::string cli = lab.InstallCli();
    const std::string installed = home.Path() + "/quillon-cli";
    const std::string backups = home.Path() + "/backups/";
    fs::copy_file(cli, installed);
    fs::create_directories(backups);
    for (const std::string& path : {home.Path(), installed, backups}) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
        fs::permissions(path, fs::perms(0755));
    }
    const auto asNobody = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             "--inh-caps=-all", "--bounding-set=-all", "--"});
        return lab.RunInHost(arguments);
    };

    // The commands below really run without privileges.
    const testing::CommandResult identity = asNobody({"cat", "/proc/self/status"});
    ASSERT_EQ(identity.status, 0) << identity.err;
    EXPECT_NE(identity.out.find("Uid:\t65534\t65534\t65534\t65534"), std::string::npos) << identity.out;
    EXPECT_NE(identity.out.find("CapEff:\t0000000000000000"), std::string::npos) << identity.out;
    EXPECT_NE(identity.out.find("CapPrm:\t0000000000000000"), std::string::npos) << identity.out;

    std::vector<std::string> said; // every command's standard output and error
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), installed);
        arguments.insert(arguments.end(), {"--wait", "1", "--format", "json", "--password", kPassword});
        testing::CommandResult result = asNobody(arguments);
        said.insert(said.end(), {result.out, result.err});
        return result;
    };

    // A search lists both devices and leaves its list beside the program.
    const testing::CommandResult search = run({"search"});
    ASSERT_EQ(search.status, 0) << search.err;
    const json found = ListOf(search);
    EXPECT_EQ(found["devices"].size(), 2u) << search.out;
    int lists = 0;
    for (const auto& entry : fs::directory_iterator(home.Path())) {
        if (entry.path().extension() == ".csv") {
            ++lists;
            EXPECT_EQ(OwnerOf(entry.path().string()), kNobody);
            EXPECT_GT(fs::file_size(entry.path()), 0u);
        }
    }
    EXPECT_EQ(lists, 1);

    // A backup writes one file per device into the user's folder.
    const testing::CommandResult backup = run({"backup", backups, "--select", "all"});
    EXPECT_EQ(backup.status, 0) << backup.err;
    const json files = ListOf(backup).value("files", json::array());
    EXPECT_EQ(files.size(), 2u) << backup.out;
    for (const json& file : files) {
        const std::string path = file.get<std::string>();
        EXPECT_EQ(OwnerOf(path), kNobody) << path;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().rfind("#INFO,R2K-T7Q,", 0), 0u) << path << ": " << text.str().substr(0, 40);
    }

    // A reset goes through and the device is polled back (with the default password it has then).
    const testing::CommandResult reset = run({"reset", "--yes", "--select", "192.168.0.71"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    const json resetList = ListOf(reset);
    const json* resetRow = RowOf(resetList, "192.168.0.71");
    ASSERT_NE(resetRow, nullptr) << reset.out;
    EXPECT_EQ((*resetRow)["status_id"], TaskStatus::ResetSuccess) << reset.err;

    // A device added by hand is remembered in the settings file beside the program.
    const testing::CommandResult add = run({"add", "192.168.0.72", "80"});
    EXPECT_EQ(add.status, 0) << add.err;
    const std::string settings = home.Path() + "/Quillon_Setting.ini";
    EXPECT_EQ(OwnerOf(settings), kNobody);
    std::ifstream in(settings, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("IP_01=192.168.0.72"), std::string::npos) << text.str();

    // The password, as typed and as the Base64 credential, reached no output and no file of
    // ours (the backups are the devices' own configuration, stored as they sent it).
    const std::string token = Base64Encode(std::string("admin:") + kPassword);
    const auto holdsSecret = [&](const std::string& bytes) {
        for (const std::string& secret : {std::string(kPassword), token}) {
            if (bytes.find(secret) != std::string::npos ||
                bytes.find(Utf16LittleEndian(secret)) != std::string::npos)
                return true;
        }
        return false;
    };
    for (const std::string& output : said)
        EXPECT_FALSE(holdsSecret(output)) << output;
    for (const auto& entry : fs::directory_iterator(home.Path())) {
        if (entry.is_regular_file() && entry.path() != installed) {
            EXPECT_FALSE(holdsSecret(ReadWholeFile(entry.path().string()).value_or(""))) << entry.path();
        }
    }
}

} // namespace
} // namespace quillon
