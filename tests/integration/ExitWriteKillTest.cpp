// SIGKILL at random moments of the exit writes: the settings file and the search list are
// always found whole, either as before the write or as after it.
#include "ExitWrites.h"

#include <cstdio>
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
    // Writes went through between the kills, so the check saw old and new files. How many kills
    // land between the temporary file's creation and its rename depends on the file system
    // (most on a disk, few on tmpfs, where the write is short next to building the text).
    EXPECT_GT(figures.replaced, 0);
    std::printf("%d kills, %d inside the write of a temporary file, %d found a new file\n", figures.kills,
                figures.midWrite, figures.replaced);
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
