// quillon-cli needs no root and no capability: a search, a reset, a backup and a device
// added by hand, run as the user nobody with every capability dropped, from a folder that
// user owns (portable use); and, installed in a folder the user cannot write, with the
// user's files in their home and the password kept off the command line.
#include "support/Lab.h"
#include "TempFolder.h"

#include "app/AtomicFile.h"
#include "app/Base64.h"
#include "app/Utf16Text.h"
#include "devices/TaskStatus.h"
#include "tasks/SearchExport.h"

#include <algorithm>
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
    // The user's own folder under the shared temporary folder: the test's checkout and the lab's
    // folder may not be reachable by other users.
    const TempFolder homeFolder("quillon-nobody");
    const std::string home = homeFolder.Path().string();
    const std::string cli = lab.InstallCli();
    const std::string installed = home + "/quillon-cli";
    const std::string backups = home + "/backups/";
    fs::copy_file(cli, installed);
    fs::create_directories(backups);
    for (const std::string& path : {home, installed, backups}) {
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
    for (const auto& entry : fs::directory_iterator(home)) {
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
    const std::string settings = home + "/Quillon_Setting.ini";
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
    for (const auto& entry : fs::directory_iterator(home)) {
        if (entry.is_regular_file() && entry.path() != installed) {
            EXPECT_FALSE(holdsSecret(ReadWholeFile(entry.path().string()).value_or(""))) << entry.path();
        }
    }
}

// Runs a command as nobody without capabilities and with exactly the environment given.
testing::CommandResult RunAsNobody(const testing::Lab& lab, const std::vector<std::string>& environment,
                                   const std::vector<std::string>& command)
{
    std::vector<std::string> arguments = {"setpriv",
                                          "--reuid=65534",
                                          "--regid=65534",
                                          "--clear-groups",
                                          "--inh-caps=-all",
                                          "--bounding-set=-all",
                                          "--",
                                          "env",
                                          "-i"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    return lab.RunInHost(arguments);
}

std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(InstalledCli, KeepsTheUsersFilesInTheirHomeAndTakesThePasswordOffTheCommandLine)
{
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "the lab needs root to create network namespaces";
    testing::Lab lab;
    lab.StartFleet(
        {{"devices", json::array({Camera("192.168.0.71", "00:1A:2B:00:07:01", "R2K-T7Q-K3-V2.1.4")})}});
    // Beside lab0, an interface that is up without an IPv4 address and one that is down.
    ASSERT_EQ(lab.RunInHost({"ip", "link", "add", "spare0", "type", "veth", "peer", "name", "spare1"}).status,
              0);
    ASSERT_EQ(lab.RunInHost({"ip", "link", "set", "spare0", "up"}).status, 0);

    // Installed: a folder of root's that the user may only read and run from.
    const TempFolder installedFolder("quillon-installed");
    const TempFolder homeFolder("quillon-nobody");
    const std::string installed = installedFolder.Path().string();
    const std::string home = homeFolder.Path().string();
    const std::string cli = installed + "/quillon-cli";
    fs::copy_file(lab.InstallCli(), cli);
    fs::permissions(installed, fs::perms(0755));
    fs::permissions(cli, fs::perms(0755));
    const std::string passwordFile = home + "/device-password";
    std::ofstream(passwordFile) << kPassword << "\n";
    for (const std::string& path : {home, passwordFile})
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    fs::permissions(home, fs::perms(0700));
    fs::permissions(passwordFile, fs::perms(0600));
    const std::vector<std::string> installedBefore = FilesUnder(installed);

    const std::vector<std::string> environment = {"HOME=" + home, "PATH=/usr/bin:/bin"};
    const std::string settings = home + "/.config/quillon/Quillon_Setting.ini";
    const std::string searches = home + "/.local/share/quillon/searches/";

    // --version says where the files of this user are.
    const testing::CommandResult version = RunAsNobody(lab, environment, {cli, "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find("Settings file: " + settings + "\n"), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("Search lists: " + searches + "\n"), std::string::npos) << version.out;
    std::vector<std::string> customEnvironment = environment;
    customEnvironment.push_back("XDG_CONFIG_HOME=" + home + "/cfg");
    customEnvironment.push_back("XDG_DATA_HOME=" + home + "/data");
    const testing::CommandResult custom = RunAsNobody(lab, customEnvironment, {cli, "--version"});
    EXPECT_NE(custom.out.find("Settings file: " + home + "/cfg/quillon/Quillon_Setting.ini\n"),
              std::string::npos)
        << custom.out;
    EXPECT_NE(custom.out.find("Search lists: " + home + "/data/quillon/searches/\n"),
              std::string::npos)
        << custom.out;

    // The adapters, and the search from one named by its interface with the password from a file.
    const testing::CommandResult adapters =
        RunAsNobody(lab, environment, {cli, "adapters", "--format", "csv"});
    EXPECT_EQ(adapters.status, 0) << adapters.err;
    for (const char* line : {"192.168.0.1,255.255.255.0,lab0,up\n", ",,spare0,up\n", ",,spare1,down\n"})
        EXPECT_NE(adapters.out.find(line), std::string::npos) << line << " in " << adapters.out;
    const testing::CommandResult search =
        RunAsNobody(lab, environment,
                    {cli, "search", "--advanced", "--adapter", "lab0", "--password-file", passwordFile,
                     "--wait", "1", "--format", "json"});
    ASSERT_EQ(search.status, 0) << search.err;
    const json found = ListOf(search);
    EXPECT_EQ(found.value("adapter", ""), "192.168.0.1");
    const json* row = RowOf(found, "192.168.0.71");
    ASSERT_NE(row, nullptr) << search.out;
    // Advanced Search asks the device with the password: its description came back.
    EXPECT_NE((*row)["details"].get<std::string>().find("VIDEO_ENCODER="), std::string::npos) << search.out;
    ASSERT_TRUE(fs::is_directory(searches));
    const std::vector<std::string> lists = FilesUnder(searches);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(OwnerOf(lists.front()), kNobody);
    EXPECT_EQ(fs::status(home + "/.local/share/quillon").permissions(), fs::perms(0700));

    // A device added by hand, asked with the password from the environment, is remembered in
    // the user's settings file.
    std::vector<std::string> withPassword = environment;
    withPassword.push_back(std::string("QUILLON_PASSWORD=") + kPassword);
    const testing::CommandResult add = RunAsNobody(
        lab, withPassword, {cli, "add", "192.168.0.71", "80", "--adapter", "lab0", "--wait", "1"});
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_NE(ReadWholeFile(settings).value_or("").find("IP_01=192.168.0.71"), std::string::npos);
    EXPECT_EQ(OwnerOf(settings), kNobody);

    // Interfaces that cannot search are refused in plain words.
    for (const auto& [name, words] :
         std::vector<std::pair<std::string, std::string>>{{"spare0", "has no IPv4 address"},
                                                          {"spare1", "is down"},
                                                          {"wlan9", "no network interface called wlan9"}}) {
        const testing::CommandResult refused =
            RunAsNobody(lab, environment, {cli, "search", "--adapter", name, "--wait", "0"});
        EXPECT_EQ(refused.status, 2) << name;
        EXPECT_NE(refused.err.find(words), std::string::npos) << refused.err;
    }

    // Nothing was written beside the installed program.
    EXPECT_EQ(FilesUnder(installed), installedBefore);
}

} // namespace
} // namespace quillon
