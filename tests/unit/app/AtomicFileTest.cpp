/*
 * Tests WriteFileAtomically and ReadWholeFile in a fresh temporary folder per test. After each
 * write, the tests check mode, content and the number of entries in the folder, since a leftover
 * temporary file would show up as an extra entry.
 */
#include "app/AtomicFile.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test
{
protected:
    std::string PathOf(const char* name) const { return (folder / name).string(); }
    // Counts every entry, temporary files included, so a write that leaves one behind is caught.
    std::size_t EntriesInFolder() const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    TempFolder temp{"quillon-atomic"};
    // Declared after temp, and members are initialised in declaration order, so this reads the
    // path of a folder that already exists.
    const fs::path folder = temp.Path();
};

TEST_F(AtomicFileTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    // Umask 027 strips group write and all of others' bits from 0666, giving the 0640 checked
    // below. The old mask is restored at once so it does not leak into later tests.
    const mode_t previous = umask(027);
    const bool created = WriteFileAtomically(PathOf("new"), "first");
    umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(PathOf("new")).permissions(), fs::perms(0640));

    fs::permissions(PathOf("new"), fs::perms(0600));
    // The NUL inside the content checks that writing and reading handle the bytes as binary rather
    // than stopping at the NUL.
    ASSERT_TRUE(WriteFileAtomically(PathOf("new"), std::string("sec\0ond", 7)));
    EXPECT_EQ(fs::status(PathOf("new")).permissions(), fs::perms(0600));
    EXPECT_EQ(ReadWholeFile(PathOf("new")), std::string("sec\0ond", 7));
    EXPECT_EQ(EntriesInFolder(), 1u); // the temporary file became the file
}

TEST_F(AtomicFileTest, AFailedReplaceLeavesTheOldFileAndNoTemporaryFile)
{
    // A folder in the way: everything is written, then the rename fails.
    fs::create_directories(folder / "taken" / "inside");
    // "taken" is a non-empty directory, so the final rename onto it fails after the data has been
    // written.
    EXPECT_FALSE(WriteFileAtomically(PathOf("taken"), "content"));
    EXPECT_TRUE(fs::is_directory(folder / "taken" / "inside"));
    // Only "taken" remains, so the temporary file was removed on failure.
    EXPECT_EQ(EntriesInFolder(), 1u);
    // A folder that does not exist: nothing can be created.
    EXPECT_FALSE(WriteFileAtomically(PathOf("missing/file"), "content"));
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(AtomicFileTest, ReadWholeFileTellsAMissingFileFromAnUnreadableOne)
{
    // A missing file reads as an empty string, while a directory gives nullopt, so a caller can
    // tell "nothing written yet" from a read failure.
    EXPECT_EQ(ReadWholeFile(PathOf("missing")), std::string());
    fs::create_directories(folder / "folder");
    EXPECT_EQ(ReadWholeFile(PathOf("folder")), std::nullopt);
    const std::string big(300000, 'q'); // more than one read
    ASSERT_TRUE(WriteFileAtomically(PathOf("big"), big));
    EXPECT_EQ(ReadWholeFile(PathOf("big")), big);
}

} // namespace
} // namespace quillon
