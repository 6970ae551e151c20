#pragma once
// The settings file format: sections in square brackets, "key=value" lines. Lookups follow
// the Windows private-profile rules the settings sections were written for: names compare
// without regard to case, a missing file, section or key gives the caller's default,
// surrounding blanks and one pair of enclosing quotes are not part of a value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class IniFile
{
public:
    // An empty file when the path cannot be read.
    static IniFile Load(const std::string& path);
    static IniFile Parse(std::string_view text);

    // The value of a key, or none when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value up to any line break, cut to bufferChars - 1 UTF-16 units (the reader's buffer
    // holds the NUL), or the default (cut the same way) when the key is missing.
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                          std::size_t bufferChars) const;
    // The default when the key is missing or empty; otherwise blanks, an optional sign and
    // the leading decimal digits, 0 when there are none (a 32-bit value, wrapping as the
    // platform's reader does).
    int GetInt(std::string_view section, std::string_view key, int fallback) const;

    // Replaces the key's value where it stands, or appends the key to its section, or
    // appends the section at the end of the file. A value with blanks at its ends, or
    // enclosed in a pair of quotes, is stored in quotes, so that it reads back unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Integers are stored with "%d".
    void WriteInt(std::string_view section, std::string_view key, int value);

    std::string Text() const;
    // Writes the file beside its final place and renames it over it, so that the previous
    // file stays whole until the new one is complete. False when it could not be written.
    bool SaveAtomically(const std::string& path) const;

private:
    struct Entry
    {
        std::string key;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::vector<Section> m_sections;
};

} // namespace quillon
