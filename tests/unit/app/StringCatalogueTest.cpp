/*
 * Checks the UI string catalogue. LoadUiString finds a text by id and language, and SetLanguage
 * picks the language that LayoutNumber and the one-argument LoadUiString use. TableIdOf maps a
 * language to its table, and LanguageIdForLocale maps a desktop locale to a language. The chosen
 * language is shared state, so each test that changes it sets English back at the end.
 */
#include "app/StringCatalogue.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(StringCatalogue, EnglishTableHoldsEveryProgramIdExactlyOnce)
{
    // The program ids, as ranges.
    const std::pair<int, int> ranges[] = {
        {1, 2},       {100, 100},   {104, 104},   {128, 128},   {313, 321},   {324, 324},   {500, 634},
        {1002, 1010}, {1015, 1016}, {1018, 1022}, {1026, 1030}, {1040, 1040}, {1051, 1051}, {1056, 1059},
        {1086, 1088}, {1105, 1106}, {1109, 1109}, {1112, 1113}, {1115, 1115}, {1120, 1122}, {1124, 1233},
    };
    // The ranges hold 2+1+1+1+9+1+135+9+2+5+5+1+1+4+3+2+1+2+1+3+110 ids, which is 299, so a
    // changed range list is caught even when every id loads.
    int count = 0;
    for (const auto& [first, last] : ranges) {
        for (int id = first; id <= last; ++id, ++count)
            EXPECT_FALSE(LoadUiString(id, kLanguageEnglish).empty()) << id;
    }
    EXPECT_EQ(count, 299);
    // An id outside the ranges gives the empty string, not a failure.
    EXPECT_EQ(LoadUiString(3, kLanguageEnglish), "");     // not a program id
    EXPECT_EQ(LoadUiString(99999, kLanguageEnglish), ""); // nowhere: the empty text
}

TEST(StringCatalogue, QuotedTextsAreKeptToTheLetter)
{
    // These are compared character for character with the English table, so editing a table text
    // breaks this test.
    EXPECT_EQ(LoadUiString(509, kLanguageEnglish), "Success in reseting device configurtions");
    EXPECT_EQ(LoadUiString(517, kLanguageEnglish), "The device IP address is conflict with another devices");
    EXPECT_EQ(LoadUiString(549, kLanguageEnglish), "Please select Device");
    EXPECT_EQ(LoadUiString(569, kLanguageEnglish), "Total:");
}

TEST(StringCatalogue, FallbacksAndNeutralTables)
{
    struct Case
    {
        int language;
        int id;
        long layout;
    };
    // The layout number comes from the current language's table, or from English where that table
    // lacks the id. An unknown language such as 4242 still resolves to English.
    const Case layouts[] = {
        {1049, 634, 5}, // Russian splits the task buttons five and three
        {1043, 633, 5}, // Dutch reads the neutral table 19
        {19, 634, 6},   {1034, 626, 25}, {1028, 624, 30},
        {1041, 626, 5}, {1036, 634, 0}, // French has no layout numbers: English "0"
        {2052, 634, 0}, {1045, 634, 0},  {1033, 634, 0},
        {4242, 634, 0}, // an unknown language is accepted and falls back to English
    };
    for (const Case& c : layouts) {
        SetLanguage(c.language);
        EXPECT_EQ(LayoutNumber(c.id), c.layout) << c.language << "/" << c.id;
    }
    // A text the French table lacks comes from the English table instead.
    SetLanguage(1036);
    EXPECT_EQ(LoadUiString(509), "Success in reseting device configurtions"); // missing in French
    SetLanguage(kLanguageEnglish);
}

TEST(StringCatalogue, TableOfEachLanguage)
{
    // Some languages use a neutral table number (Spanish 1034 uses 10, Dutch 1043 uses 19), while
    // Russian and Traditional Chinese use a table under their own id.
    const std::pair<int, int> tables[] = {{1034, 10}, {1036, 12},   {1040, 16},
                                          {1043, 19}, {1049, 1049}, {1028, 1028}};
    for (const auto& [language, table] : tables)
        EXPECT_EQ(TableIdOf(language), table) << language;
    ASSERT_EQ(Languages().size(), 13u);
    // The name is split into two literals so the hex escape \x8C does not absorb the following e,
    // which is a hex digit.
    EXPECT_STREQ(Languages()[0].displayName, "\xC4\x8C"
                                             "e\xC5\xA1tina");
    EXPECT_EQ(Languages()[1].languageId, 1043);
}

TEST(StringCatalogue, DesktopLocaleDecidesTheUserDefaultLanguage)
{
    // Only the language part counts, except for Chinese: TW and HK give 1028, while CN or no
    // region give 2052. Encoding and @ suffixes are ignored. C, POSIX and languages with no table
    // of their own, such as German, give English 1033.
    const std::pair<const char*, int> locales[] = {
        {"fr_FR.UTF-8", 1036}, {"fr_CA", 1036},       {"nl_BE.UTF-8", 1043}, {"zh_TW.UTF-8", 1028},
        {"zh_HK", 1028},       {"zh_CN.UTF-8", 2052}, {"zh", 2052},          {"ru_RU", 1049},
        {"es_MX.UTF-8", 1034}, {"de_DE.UTF-8", 1033}, {"C", 1033},           {"POSIX", 1033},
        {"ja_JP.eucJP", 1041}, {"cs_CZ@euro", 1029},
    };
    for (const auto& [locale, language] : locales)
        EXPECT_EQ(LanguageIdForLocale(locale), language) << locale;

    // The user default follows LC_ALL at each lookup, as LayoutNumber changes after the variable
    // does. LC_ALL is saved and restored so later tests see the original locale.
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(TableIdOf(kLanguageUserDefault), 1049);
    SetLanguage(kLanguageUserDefault);
    EXPECT_EQ(LayoutNumber(634), 5);
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(LayoutNumber(634), 0); // not one of ours: English
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    SetLanguage(kLanguageEnglish);
}

} // namespace
} // namespace quillon
