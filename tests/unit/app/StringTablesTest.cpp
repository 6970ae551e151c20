// Every translated table against the English one: the same ids but for the ones a table
// leaves out on purpose, the same placeholders and line breaks, the time-zone prefixes the
// devices are sent, and the layout numbers.
#include "app/EmbeddedStringTables.h"
#include "app/StringCatalogue.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

namespace quillon {
namespace {

using Table = std::map<int, std::string>;

// Expands inclusive id ranges into one set, so {{624, 625}, {627, 633}} gives 624, 625 and 627 to
// 633, nine ids in all. A range whose first id is past its last adds nothing, and overlapping
// ranges collapse in the set.
std::set<int> Ids(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> ids;
    for (const auto& [first, last] : ranges) {
        for (int id = first; id <= last; ++id)
            ids.insert(id);
    }
    return ids;
}

// For each table, the English ids it must not contain; an empty set means the table must carry
// every English id. The first test checks only the tables named here, so a table missing from this
// map is never compared.
const std::map<int, std::set<int>>& LeftOut()
{
    // A function-local static: the map is built on the first call and shared by every later one.
    static const std::map<int, std::set<int>> leftOut = {
        {10, Ids({{624, 625}, {627, 633}})},
        {12, Ids({{509, 512}, {514, 516}, {559, 560}, {603, 603}, {624, 634}})},
        {16, Ids({{624, 633}})},
        {19, Ids({{624, 632}})},
        {1028, Ids({{625, 626}, {628, 631}, {633, 634}})},
        {1029, Ids({{624, 633}})},
        {1038, {}},
        {1041, Ids({{624, 625}, {627, 633}})},
        {1045, {}},
        {1048, Ids({{560, 560}, {624, 633}})},
        {1049, {}},
        {2052, Ids({{624, 634}})},
    };
    return leftOut;
}

// Layout numbers other than 0, by table.
const std::map<std::pair<int, int>, std::string>& Layout()
{
    // Keys pair a table id with a layout id from 624 to 634. A pair that is not listed must read
    // "0": table 1038 leaves nothing out, so its 624 to 633 must be "0" and its 634 must be "6".
    static const std::map<std::pair<int, int>, std::string> layout = {
        {{1028, 624}, "30"}, {{10, 626}, "25"},  {{1041, 626}, "5"}, {{1028, 627}, "10"}, {{1028, 632}, "30"},
        {{19, 633}, "5"},    {{10, 634}, "6"},   {{16, 634}, "6"},   {{19, 634}, "6"},    {{1029, 634}, "6"},
        {{1038, 634}, "6"},  {{1041, 634}, "6"}, {{1048, 634}, "6"}, {{1049, 634}, "5"},
    };
    return layout;
}

// Parses every embedded table into an id-to-text map, keyed by table id; if two embedded tables
// shared an id, the later one would replace the earlier one.
std::map<int, Table> Tables()
{
    std::map<int, Table> tables;
    for (const EmbeddedStringTable& table : EmbeddedStringTables())
        tables[table.tableId] = ParseStringTable(table.text);
    return tables;
}

std::vector<std::string> Placeholders(const std::string& text)
{
    // Matches printf-style conversions with their flags, width and precision, so "%-5.2f of %d%%"
    // gives "%-5.2f", "%d" and "%%". A length modifier stops the match early, so "%ld" yields
    // "%l", and "50% off" yields "% o".
    static const std::regex placeholder(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

TEST(StringTables, EveryTableMatchesTheEnglishOne)
{
    const std::map<int, Table> tables = Tables();
    // Every later check compares against English, so the test stops here without it.
    ASSERT_TRUE(tables.count(kLanguageEnglish));
    const Table& english = tables.at(kLanguageEnglish);
    // Only the tables listed in LeftOut are walked, and SCOPED_TRACE tags each failure with the
    // table id.
    for (const auto& [tableId, leftOut] : LeftOut()) {
        SCOPED_TRACE("table " + std::to_string(tableId));
        ASSERT_TRUE(tables.count(tableId));
        const Table& table = tables.at(tableId);
        for (const auto& [id, englishText] : english) {
            const auto text = table.find(id);
            // A left-out id must be absent, and nothing else is checked for it.
            if (leftOut.count(id)) {
                EXPECT_EQ(text, table.end()) << id << " is left out of this table";
                continue;
            }
            ASSERT_NE(text, table.end()) << id << " is missing";
            EXPECT_FALSE(text->second.empty()) << id;
            // The vectors compare in order, so a translation must keep the same placeholders in
            // the same sequence.
            EXPECT_EQ(Placeholders(text->second), Placeholders(englishText)) << id;
            EXPECT_EQ(std::count(text->second.begin(), text->second.end(), '\n'),
                      std::count(englishText.begin(), englishText.end(), '\n'))
                << id << " line breaks";
            // substr keeps the whole text when it is shorter than 11 bytes, so a short text must
            // then equal its English counterpart in full.
            if (id >= 1124 && id <= 1160) {
                EXPECT_EQ(text->second.substr(0, 11), englishText.substr(0, 11)) << id << " time-zone prefix";
            }
            // These ids hold numbers, not prose, so each must equal its Layout entry exactly, or
            // "0" when none is listed.
            if (id >= 624 && id <= 634) {
                const auto value = Layout().find({tableId, id});
                EXPECT_EQ(text->second, value == Layout().end() ? "0" : value->second)
                    << id << " layout number";
            }
        }
        // The reverse direction: a table may carry no id that English lacks.
        for (const auto& [id, text] : table)
            EXPECT_TRUE(english.count(id)) << id << " is no program id";
        // Adding a device by hand that does not answer says so, unlike the English text.
        if (table.count(541)) {
            EXPECT_NE(table.at(541), table.at(540));
        }
    }
}

// SetLanguage changes the language that the one-argument LoadUiString reads, and an id that the
// language leaves out must come back as the English text.
TEST(StringTables, EachLanguageReadsItsOwnTextsAndFallsBackToEnglish)
{
    struct Case
    {
        int language;
        const char* selectDevice; // 549
        int missingId;            // left out of the language's table
    };
    const Case cases[] = {
        {1029, "Vyberte zařízení", 624},
        {1043, "Selecteer een apparaat", 624},
        {1033, "Please select Device", 0},
        {1036, "Veuillez sélectionner un appareil", 509},
        {1038, "Jelöljön ki legalább egy eszközt.", 0},
        {1040, "Selezionare un dispositivo", 633},
        {1041, "デバイスを選択してください", 625},
        {1045, "Wybierz urządzenie", 0},
        {1048, "Selectați cel puțin un dispozitiv.", 560},
        {1049, "Выберите устройство", 0},
        {1034, "Seleccione un dispositivo", 627},
        {2052, "请选择设备", 634},
        {1028, "請選取裝置", 633},
    };
    // This checks only that the counts agree, not which languages are listed.
    ASSERT_EQ(std::size(cases), Languages().size());
    for (const Case& c : cases) {
        SetLanguage(c.language);
        EXPECT_EQ(LoadUiString(549), c.selectDevice) << c.language;
        // A missingId of 0 marks a language with no left-out id to check.
        if (c.missingId) {
            // The two-argument call names English explicitly, so equal results show the fallback.
            EXPECT_EQ(LoadUiString(c.missingId), LoadUiString(c.missingId, kLanguageEnglish)) << c.language;
        }
    }
    // Switches back so that later tests start from English.
    SetLanguage(kLanguageEnglish);
}

} // namespace
} // namespace quillon
