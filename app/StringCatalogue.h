#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Language ids of the catalogue (Windows LANGIDs, as the settings file stores them).
constexpr int kLanguageEnglish = 1033;
constexpr int kLanguageUserDefault = 1024;

// A text of the current language, else the English one, else the empty text.
std::string LoadUiString(int id);
// The same lookup for a given language id.
std::string LoadUiString(int id, int languageId);

int CurrentLanguage();
void SetLanguage(int languageId);

// A small number that a window reads from the catalogue to fit longer translations
// (ids 624 to 634): the text read with "wtol" rules, 0 when there is none.
long LayoutNumber(int id);

struct LanguageEntry
{
    const char* displayName;
    int languageId;
};
// The thirteen languages in the order the language dialog lists them.
const std::array<LanguageEntry, 13>& Languages();

// The table that holds a language's texts: its own id, or for the languages stored under
// a language-neutral id the neutral table of their primary language; the user's default
// language (1024) is the desktop's.
int TableIdOf(int languageId);

// One of the thirteen languages for a POSIX locale name ("fr_FR.UTF-8", "zh_TW"), else English.
int LanguageIdForLocale(std::string_view localeName);
// The desktop's language: the locale that the environment sets for messages.
int DesktopLanguageId();

// Parses a table file: "id<TAB>text" lines with \n, \t and \\ escapes, '#' comments.
// Lines that are not of that form are skipped.
std::map<int, std::string> ParseStringTable(std::string_view fileText);

} // namespace quillon
