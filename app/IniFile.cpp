/*
 * Reads, edits and writes the settings file in memory. Parse splits text into sections of entries
 * kept in file order with their raw values; Find and the Get methods match names without regard to
 * case and strip one pair of quotes on the way out, while WriteString adds quotes on the way in
 * through Protected, so a value survives a save and a reload. Text renders the sections with CRLF
 * line ends for SaveAtomically.
 */
#include "app/IniFile.h"

#include "app/AtomicFile.h"
#include "app/DeviceText.h"
#include "app/FieldText.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace quillon {
namespace {

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) {
        // Carriage return counts as blank, so CRLF lines lose their \r here.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; every other byte, UTF-8 sequences included, must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// One pair of enclosing quotes is not part of the value.
std::string_view Unquote(std::string_view value)
{
    // The two quotes must be the same character: "a' is left as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The form a value is stored in so that it reads back as it was: blanks at its ends and a
// pair of enclosing quotes would otherwise be taken off by the next read, and a value would
// change from one exit to the next.
std::string Protected(std::string_view value)
{
    const bool blankAtEnd = !value.empty() && Trim(value).size() != value.size();
    // A value such as 'x' is stored as "'x'", which the next read unquotes back to 'x'.
    if (blankAtEnd || Unquote(value).size() != value.size())
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

} // namespace

IniFile IniFile::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

IniFile IniFile::Parse(std::string_view text)
{
    IniFile file;
    Section* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // A last line without a line feed is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Without a closing bracket find gives npos, and the name is the rest of the line.
            const std::string_view name = Trim(line.substr(1, line.find(']') - 1));
            // A section seen again, in any case, gathers its later entries into the first one.
            current = file.FindSection(name);
            if (!current) {
                file.m_sections.push_back({std::string(name), {}});
                // The pointer is taken after push_back, since growing the vector can move every
                // section.
                current = &file.m_sections.back();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to none
        const std::size_t equals = line.find('=');
        const std::string_view key = Trim(line.substr(0, equals));
        // A line without '=' is kept as a key with an empty value.
        const std::string_view value = equals == std::string_view::npos ? "" : Trim(line.substr(equals + 1));
        // Duplicate keys are all kept, and Find returns the first.
        current->entries.push_back({std::string(key), std::string(value)});
    }
    return file;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    for (const Section& section : m_sections) {
        if (EqualNoCase(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name)
{
    // Reuses the const lookup; the object itself is not const here, so dropping const is allowed.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    for (const Entry& entry : found->entries) {
        if (EqualNoCase(entry.key, key))
            return std::string(Unquote(entry.value));
    }
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                               std::size_t bufferChars) const
{
    // Parse has already trimmed stored values; only the fallback is trimmed below.
    const std::optional<std::string> value = Find(section, key);
    // A lone carriage return ends the value as the writer ends it, so what is read from a
    // file is what the next write stores.
    return FieldText(value ? std::string_view(*value) : Trim(fallback), bufferChars);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const
{
    const std::optional<std::string> value = Find(section, key);
    if (!value || value->empty())
        return fallback;
    std::size_t i = 0;
    // Any byte up to space is skipped, control characters included, a wider set than Trim's six
    // blanks.
    while (i < value->size() && static_cast<unsigned char>((*value)[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '+' || (*value)[i] == '-'))
        negative = (*value)[i++] == '-';
    std::uint32_t number = 0; // 32-bit arithmetic that wraps, as the platform's reader does
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
        number = number * 10u + static_cast<std::uint32_t>((*value)[i] - '0');
    // Wraps modulo 2^32: "4294967297" gives 1, and "-5" gives 0xFFFFFFFB, read back as -5.
    return static_cast<int>(negative ? 0u - number : number);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section* found = FindSection(section);
    if (!found) {
        m_sections.push_back({std::string(section), {}});
        found = &m_sections.back();
    }
    for (Entry& entry : found->entries) {
        if (EqualNoCase(entry.key, key)) {
            // The key keeps its first spelling; only its value changes.
            entry.value = Protected(value);
            return;
        }
    }
    found->entries.push_back({std::string(key), Protected(value)});
}

void IniFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

std::string IniFile::Text() const
{
    std::string text;
    for (const Section& section : m_sections) {
        // Values go out as stored, quotes included, so Parse and Unquote see them again.
        text += "[" + section.name + "]\r\n";
        for (const Entry& entry : section.entries)
            text += entry.key + "=" + entry.value + "\r\n";
    }
    return text;
}

bool IniFile::SaveAtomically(const std::string& path) const
{
    return WriteFileAtomically(path, Text());
}

} // namespace quillon
