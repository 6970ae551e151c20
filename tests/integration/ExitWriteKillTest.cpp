// SIGKILL at random moments of the exit writes: the settings file and the search list are
// always found whole, either as before the write or as after it.
#include "ExitWrites.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillon::testing {
namespace {

std::string Folder(const char* name)
{
    return (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
}

void ExpectNoBrokenFile(const KillFigures& figures)
{
    EXPECT_EQ(figures.broken, 0) << (figures.faults.empty() ? "" : figures.faults.front());
    EXPECT_EQ(figures.oldOrNew, figures.kills);
    // The kills landed inside writes and the writes went through between them, so the
    // check saw both outcomes.
    EXPECT_GT(figures.midWrite, 0);
    EXPECT_GT(figures.changed, 0);
}

TEST(ExitWriteKill, TheSettingsFileIsAlwaysTheOldOrTheNewOne)
{
    ExpectNoBrokenFile(KillExitWrites(EXIT_WRITER, ExitWrite::Settings, Folder("kill-settings-"), 40, 1));
}

TEST(ExitWriteKill, TheSearchListAlwaysEndsAfterAWholeLine)
{
    ExpectNoBrokenFile(KillExitWrites(EXIT_WRITER, ExitWrite::SearchList, Folder("kill-list-"), 40, 2));
}

} // namespace
} // namespace quillon::testing
