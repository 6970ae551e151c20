#pragma once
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

// The table that holds a language's texts: its own id, or for the languages stored under
// a language-neutral id the neutral table of their primary language.
int TableIdOf(int languageId);

// Parses a table file: "id<TAB>text" lines with \n, \t and \\ escapes, '#' comments.
// Lines that are not of that form are skipped.
std::map<int, std::string> ParseStringTable(std::string_view fileText);

} // namespace quillon
