// settings_value_test.cpp: settings texts read the way atoi reads them, and range checks.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "core/settings_value.h"

TEST(SettingNumber, ReadsLikeAtoi)
{
    // White space in front is skipped, one sign may touch the digits, and reading stops at the
    // first other character. Leading zeros do not mean octal, and a text without a number gives 0.
    struct Case { const char* text; long value; } cases[] = {
        {"0080", 80}, {" 12", 12}, {"\t7", 7}, {"120px", 120}, {"abc", 0}, {"", 0},
        {"-5", -5},   {"+7", 7},   {"\"80\"", 0}, {"- 5", 0}, {"2000", 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingNumber, HugeNumbersSaturate)
{
    EXPECT_EQ(SettingNumber("99999999999999999999"), LONG_MAX);
    EXPECT_EQ(SettingNumber("-99999999999999999999"), LONG_MIN);
    // The largest 64-bit long, which must come out the same whether it fits or saturates.
    EXPECT_EQ(SettingNumber("9223372036854775807"), LONG_MAX);
}

TEST(SettingValue, OutsideTheRangeGivesTheFallback)
{
    // Both ends, 40 and 640, belong to the range. Empty text and "abc" read as 0 and so fall below
    // it. 4294967336 is 2^32 + 40: cut down to int it would be 40 and pass.
    struct Case { const char* text; int value; } cases[] = {
        {"39", 80},  {"40", 40},   {"640", 640}, {"641", 80},
        {"", 80},    {"abc", 80},  {"120px", 120},
        {"99999999999999999999", 80}, {"-99999999999999999999", 80},
        // Past the range of int, not to be cut down into it.
        {"4294967336", 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingValue(c.text, 40, 640, 80), c.value) << '"' << c.text << '"';
}

TEST(SettingFlag, OnlyOneIsOn)
{
    EXPECT_TRUE(SettingFlag("1"));
    // The whole text must match: "01" and " 1" are off, although SettingNumber would read 1.
    for (const char* text : {"0", "", "01", "1 ", " 1", "2", "-1", "yes", "true", "on"})
        EXPECT_FALSE(SettingFlag(text)) << '"' << text << '"';
}

TEST(MustWriteSetting, OnlyWhatIsMissingOrDiffers)
{
    struct Case
    {
        // Tells a missing key, which is written even when its value is empty, from one present
        // with empty text.
        bool inFile;
        const char* inFileText;
        const char* value;
        // A missing key is then written only if its value differs from the default, "5" below. A
        // key already in the file is still overwritten with the default, or the old "9" would
        // stay.
        bool optional;
        bool write;
    } cases[] = {
        {true, "80", "80", false, false},   {true, "0080", "0080", false, false},
        {true, "yes", "1", false, true},    {true, "", "", false, false},
        {false, "", "80", false, true},     {false, "", "", false, true},
        // A key written only once the player has changed it from its default.
        {false, "", "5", true, false},      {false, "", "9", true, true},
        {true, "9", "5", true, true},       {true, "5", "5", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MustWriteSetting(c.inFile, c.inFileText, c.value, c.optional, "5"), c.write)
            << c.inFile << " '" << c.inFileText << "' '" << c.value << "' " << c.optional;
}

TEST(AsciiLower, FoldsTheLettersAToZOnlyWhateverTheLocale)
{
    // Copied, since a later setlocale may overwrite the text returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        GTEST_SKIP() << "no tr_TR.UTF-8 locale (scripts/deps.sh test makes it)";
    EXPECT_EQ(AsciiLower("PIECE_SIZE"), "piece_size");
    EXPECT_EQ(AsciiLower(wxString::FromUTF8("\xC4\xB0Z \xC3\x84")), wxString::FromUTF8("\xC4\xB0z \xC3\x84"));
    EXPECT_TRUE(SameAsciiNoCase("SELECT_TIME", "Select_Time"));
    EXPECT_FALSE(SameAsciiNoCase("Select_Tim", "Select_Time"));
    EXPECT_FALSE(SameAsciiNoCase(wxString::FromUTF8("\xC4\xB1"), "i"));
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, before.c_str());
}
