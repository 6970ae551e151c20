#include "app/StringCatalogue.h"

#include "app/EmbeddedStringTables.h"

#include <atomic>
#include <charconv>

namespace quillon {
namespace {

std::atomic<int> g_currentLanguage{kLanguageUserDefault};

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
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
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
            continue;
        int id = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + tab, id);
        if (error != std::errc() || rest != line.data() + tab)
            continue;
        table[id] = Unescape(line.substr(tab + 1));
    }
    return table;
}

int TableIdOf(int languageId)
{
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
    return Lookup(kLanguageEnglish, id).value_or(std::string());
}

std::string LoadUiString(int id)
{
    return LoadUiString(id, CurrentLanguage());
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
