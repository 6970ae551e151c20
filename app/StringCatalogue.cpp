/*
 * Serves the user-interface texts from embedded tables of "id<TAB>text" lines. The tables are
 * parsed once into a map from table id to a map from text id to text. A lookup reads the table
 * that TableIdOf picks for the language and falls back to the English table. The current language
 * is a process-wide atomic that SetLanguage sets. The user's default (1024) is turned into the
 * desktop's language at every lookup, not when it is set.
 */
#include "app/StringCatalogue.h"

#include "app/EmbeddedStringTables.h"

#include "app/DeviceText.h"

#include <atomic>
#include <charconv>
#include <cstdlib>

namespace quillon {
namespace {

// Starts at the user's default, so texts follow the environment's locale until SetLanguage picks a
// language.
std::atomic<int> g_currentLanguage{kLanguageUserDefault};

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as it is. Any escaped character other
        // than n and t is kept literally, so a doubled backslash gives one backslash.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
    }
    return out;
}

using Catalogue = std::map<int, std::map<int, std::string>>;

const Catalogue& TheCatalogue()
{
    // Built on first use; a static local's initialiser runs once, even with concurrent callers.
    // Two embedded tables with the same id leave only the later one.
    static const Catalogue catalogue = [] {
        Catalogue tables;
        for (const EmbeddedStringTable& table : EmbeddedStringTables())
            tables[table.tableId] = ParseStringTable(table.text);
        return tables;
    }();
    return catalogue;
}

std::optional<std::string> Lookup(int tableId, int id)
{
    const Catalogue& catalogue = TheCatalogue();
    const auto table = catalogue.find(tableId);
    if (table == catalogue.end())
        return std::nullopt;
    const auto text = table->second.find(id);
    // An empty text counts as missing, so LoadUiString falls back to English for it.
    if (text == table->second.end() || text->second.empty())
        return std::nullopt;
    return text->second;
}

} // namespace

std::map<int, std::string> ParseStringTable(std::string_view fileText)
{
    std::map<int, std::string> table;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        // A last line without a newline empties the rest, so the loop ends after handling it.
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        // Accepts CRLF line ends as well as LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
            continue;
        int id = 0;
        // The digits must fill everything before the tab: "12 <TAB>x" and "+12<TAB>x" are skipped,
        // while a leading minus is accepted.
        const auto [rest, error] = std::from_chars(line.data(), line.data() + tab, id);
        if (error != std::errc() || rest != line.data() + tab)
            continue;
        // A repeated id keeps the text of its later line.
        table[id] = Unescape(line.substr(tab + 1));
    }
    return table;
}

int LanguageIdForLocale(std::string_view localeName)
{
    // The language is the part before the first '_', '.' or '@'. "fr_FR.UTF-8" gives "fr";
    // "C.UTF-8" gives "C", which matches no entry and ends in English.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    if (language == "zh") {
        // Traditional script for Taiwan, Hong Kong and Macau, or when the locale names it.
        const bool traditional = localeName.find("TW") != std::string_view::npos ||
                                 localeName.find("HK") != std::string_view::npos ||
                                 localeName.find("MO") != std::string_view::npos ||
                                 localeName.find("Hant") != std::string_view::npos;
        return traditional ? 1028 : 2052;
    }
    static constexpr std::pair<std::string_view, int> primary[] = {
        {"cs", 1029}, {"nl", 1043}, {"en", 1033}, {"fr", 1036}, {"hu", 1038}, {"it", 1040},
        {"ja", 1041}, {"pl", 1045}, {"ro", 1048}, {"ru", 1049}, {"es", 1034},
    };
    for (const auto& [code, id] : primary) {
        if (language == code)
            return id;
    }
    return kLanguageEnglish;
}

int DesktopLanguageId()
{
    // The POSIX order in which a desktop session's locale settings apply to messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageIdForLocale(value);
    }
    return kLanguageEnglish;
}

const std::array<LanguageEntry, 13>& Languages()
{
    static const std::array<LanguageEntry, 13> languages = {{
        {"Čeština", 1029},
        {"Nederlands", 1043},
        {"English", 1033},
        {"Français", 1036},
        {"Magyar", 1038},
        {"Italiano", 1040},
        {"日本語", 1041},
        {"Polski", 1045},
        {"Romana", 1048},
        {"Русский", 1049},
        {"Español", 1034},
        {"简体中文", 2052},
        {"繁體中文", 1028},
    }};
    return languages;
}

int TableIdOf(int languageId)
{
    // Resolved at each call, so the value 1024 never reaches the switch below.
    if (languageId == kLanguageUserDefault)
        languageId = DesktopLanguageId();
    // For example, 1036 (French) reads table 12, while 1041 (Japanese) reads its own table 1041.
    switch (languageId) {
    case 1034:
        return 10; // Spanish
    case 1036:
        return 12; // French
    case 1040:
        return 16; // Italian
    case 1043:
        return 19; // Dutch
    default:
        return languageId;
    }
}

std::string LoadUiString(int id, int languageId)
{
    if (auto text = Lookup(TableIdOf(languageId), id))
        return *text;
    // The fallback reads table 1033 directly; TableIdOf would map English to the same table.
    return Lookup(kLanguageEnglish, id).value_or(std::string());
}

std::string LoadUiString(int id)
{
    return LoadUiString(id, CurrentLanguage());
}

long LayoutNumber(int id)
{
    return LeadingInteger(LoadUiString(id));
}

int CurrentLanguage()
{
    return g_currentLanguage.load();
}

void SetLanguage(int languageId)
{
    g_currentLanguage.store(languageId);
}

} // namespace quillon
