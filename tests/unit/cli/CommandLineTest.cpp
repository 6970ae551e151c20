// What quillon-cli says about a command line it cannot run: one plain line naming the
// mistake and what would be right, and the password sources it reads instead of the command line.
#include "cli/CommandLine.h"
#include "cli/CliSession.h"
#include "cli/OptionErrors.h"
#include "cli/PasswordSources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::cli {
namespace {

// The plain line for a command line, or "parsed" when it holds no mistake.
std::string ErrorOf(std::vector<std::string> arguments)
{
    CLI::App app;
    int exitStatus = 0;
    DefineCommandLine(app, exitStatus);
    // The command's own callback would run it (and it owns the command's options, so it
    // stays): the tool's callback, which runs once every check has passed and before the
    // command's, stops a parse that succeeds.
    app.parse_complete_callback([] { throw CLI::Success(); });
    std::reverse(arguments.begin(), arguments.end()); // CLI11 takes the arguments last first
    try {
        app.parse(arguments);
    } catch (const CLI::Success&) {
        return "parsed";
    } catch (const CLI::ParseError& error) {
        return PlainParseError(app, error);
    }
    return "parsed";
}

TEST(CommandLine, EveryMistakeIsOnePlainLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{"search", "--wait", "abc"},
         "--wait: 'abc' is not a number of seconds; give 0 or more, for example 3 or 0.5 (see quillon-cli "
         "search --help)"},
        {{"search", "--wait", "nan"}, "--wait: 'nan' is not a number of seconds"},
        {{"search", "--wait", "1e400"}, "--wait: '1e400' is not a number of seconds"},
        {{"search", "--wait", "-1"}, "--wait: '-1' is not a number of seconds"},
        {{"search", "--wait"}, "--wait needs a value (see quillon-cli search --help)"},
        {{"search", "--format", "xml"}, "--format: 'xml' is not one of table, csv, json"},
        {{"upgrade", "--type", "zip"}, "--type: 'zip' is not one of firmware, isp-image, isp-firmware"},
        {{"search", "--bogus"}, "--bogus is not an option of search (see quillon-cli search --help)"},
        {{"search", "extra"}, "search takes no further argument, and 'extra' is one too many"},
        {{"reboot"},
         "'reboot' is not a command; the commands are: search, add, remove, reset, save-reboot, "
         "set-address, settings, upgrade, backup, restore, adapters"},
        {{}, "name a command: search, add,"},
        {{"search", "--password", "x", "--password-file", "f"},
         "give either --password or --password-file, not both (see quillon-cli search --help)"},
        {{"search", "--wait", "0.5", "--adapter", "eth0", "--password-file", "f"}, "parsed"},
        {{"adapters", "--format", "json"}, "parsed"},
    };
    for (const Case& c : cases) {
        const std::string said = ErrorOf(c.arguments);
        EXPECT_EQ(said.substr(0, c.expected.size()), c.expected) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        EXPECT_LT(said.size(), 300u) << said; // a range ending in a 300-digit number was said once
    }
}

class PasswordSourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("QUILLON_PASSWORD");
        file = std::filesystem::temp_directory_path() / ("quillon-password-" + std::to_string(getpid()));
    }
    void TearDown() override
    {
        unsetenv("QUILLON_PASSWORD");
        std::filesystem::remove(file);
    }
    std::string Resolved(const std::optional<std::string>& given, const std::optional<std::string>& fromFile)
    {
        try {
            return ResolvePassword(given, fromFile);
        } catch (const UsageError& error) {
            return std::string("error: ") + error.what();
        }
    }

    std::filesystem::path file;
};

TEST_F(PasswordSourcesTest, CommandLineThenFileThenEnvironmentThenDefault)
{
    EXPECT_EQ(Resolved(std::nullopt, std::nullopt), UserCredentials::kDefaultPassword);
    setenv("QUILLON_PASSWORD", "from env", 1);
    EXPECT_EQ(Resolved(std::nullopt, std::nullopt), "from env");
    EXPECT_EQ(Resolved("typed", std::nullopt), "typed");
    // The first line only, its line end (also a Windows one) left off; blanks belong to it.
    std::ofstream(file, std::ios::binary) << " in file \r\nsecond line\n";
    EXPECT_EQ(Resolved(std::nullopt, file.string()), " in file ");
    std::ofstream(file, std::ios::binary) << "no line end";
    EXPECT_EQ(Resolved(std::nullopt, file.string()), "no line end");
    EXPECT_EQ(Resolved("typed", file.string()).rfind("error: give the password either", 0), 0u);
    EXPECT_EQ(
        Resolved(std::nullopt, (file / "missing").string()).rfind("error: --password-file: cannot read", 0),
        0u);
}

TEST_F(PasswordSourcesTest, AskedOnTheTerminalWithoutEcho)
{
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The answer goes back as the exit status: 0 when it is the typed password.
        _exit(AskPasswordOnTerminal() == "s3cret pass" ? 0 : 1);
    }
    std::string shown;
    char buffer[256];
    // Types once the prompt is there, so the echo setting is already in force.
    while (shown.find("Password: ") == std::string::npos) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        ASSERT_GT(got, 0) << shown;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ASSERT_EQ(write(terminal, "s3cret pass\n", 12), 12);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
}

TEST(CommandLine, WithoutATerminalThePasswordCannotBeAsked)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid(); // no controlling terminal
        try {
            AskPasswordOnTerminal();
        } catch (const UsageError& error) {
            _exit(std::string(error.what()).find("no terminal to ask on") != std::string::npos ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace quillon::cli
