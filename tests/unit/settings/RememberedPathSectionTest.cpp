/*
 * Checks how the firmware dialog and the restore dialog remember one path each, under "Path" in
 * "FW_DATA" and "RS_DATA", with both driven through a single table. It covers a round trip of a
 * non-ASCII path, a length limit that never splits a character, and the rule that a written value
 * keeps only its first line.
 */
#include "settings/RememberedPathSection.h"

#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

// Four UTF-8 bytes.
const std::string kEmoji = "\xF0\x9F\x98\x80"; // two UTF-16 units

// Both dialogs keep one path under "Path" in a section of their own, read and written alike.
struct PathSection
{
    const char* section;
    std::string (*read)(const IniFile&);
    void (*write)(IniFile&, const std::string&);
};

const PathSection kSections[] = {
    {"FW_DATA", [](const IniFile& f) { return ReadRememberedPath(f, kFirmwareSection).path; },
     [](IniFile& f, const std::string& p) { WriteRememberedPath(f, kFirmwareSection, {p}); }},
    {"RS_DATA", [](const IniFile& f) { return ReadRememberedPath(f, kRestoreSection).path; },
     [](IniFile& f, const std::string& p) { WriteRememberedPath(f, kRestoreSection, {p}); }},
};

TEST(RememberedPathSection, RoundTripsAPath)
{
    for (const PathSection& s : kSections) {
        IniFile file;
        s.write(file, "/home/jos\xC3\xA9/firmware/");
        EXPECT_EQ(file.Text(), std::string("[") + s.section + "]\r\nPath=/home/jos\xC3\xA9/firmware/\r\n");
        EXPECT_EQ(s.read(file), "/home/jos\xC3\xA9/firmware/") << s.section;
    }
}

// The limit counts UTF-16 units, not bytes: 254 letters plus this character make 256 units, one
// over 255, so the whole character is dropped; 253 letters plus it make exactly 255, so it stays,
// although that is 257 bytes.
TEST(RememberedPathSection, ReadsHandEditedValues)
{
    struct Case
    {
        std::string value; // empty: no key
        std::string path;
    };
    const Case cases[] = {
        {"", ""},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(254, 'a') + kEmoji, std::string(254, 'a')}, // never half a character
        {std::string(253, 'a') + kEmoji, std::string(253, 'a') + kEmoji},
    };
    for (const PathSection& s : kSections) {
        for (const Case& c : cases) {
            const std::string text =
                std::string("[") + s.section + "]\n" + (c.value.empty() ? "" : "Path=" + c.value);
            EXPECT_EQ(s.read(IniFile::Parse(text)), c.path) << s.section << " " << c.value.size();
        }
    }
}

// Writing applies the same 255 limit, and a value containing newlines keeps only the text before
// the first one, so it can add neither a key nor a section.
TEST(RememberedPathSection, StoresWhatItsAreaHolds)
{
    for (const PathSection& s : kSections) {
        IniFile file;
        s.write(file, std::string(300, 'b'));
        EXPECT_EQ(file.Find(s.section, "Path"), std::string(255, 'b'));
        s.write(file, "/tmp/a\nPath=/etc/\n[X]");
        EXPECT_EQ(file.Text(), std::string("[") + s.section + "]\r\nPath=/tmp/a\r\n");
    }
}

} // namespace
} // namespace quillon
