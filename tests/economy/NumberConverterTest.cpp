#include "economy/NumberConverter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

namespace heave {
namespace {

struct Case {
    double Value;
    const char* Text;
};

TEST(NumberConverterTest, ShortensWithAtMostTwoDecimals) {
    const Case cases[] = {
        // Below a thousand: the number itself, no leading zero; what rounds to nothing reads "0".
        {0, "0"},
        {0.5, ".5"},
        {0.05, ".05"},
        {0.004, "0"},
        {0.005, ".01"},
        {1, "1"},
        {12.5, "12.5"},
        {10.10, "10.1"},
        {45, "45"},
        {999, "999"},
        // Two decimals, half away from zero, as the decimal text reads (1.005 is 1.00499… in binary).
        {1.005, "1.01"},
        {1.004, "1"},
        {2.675, "2.68"},
        {0.995, "1"},
        {9.995, "10"},
        {999.994, "999.99"},
        // What rounds to a thousand of a unit is one of the next.
        {999.995, "1K"},
        // Thresholds and suffixes.
        {1000, "1K"},
        {1500, "1.5K"},
        {1234.5, "1.23K"},
        {999994, "999.99K"},
        {999995, "1M"},
        {999999, "1M"},
        {1000000, "1M"},
        {2345678, "2.35M"},
        {999999493, "1B"},
        {999999999, "1B"},
        {1000000000, "1B"},
        {1250000000, "1.25B"},
        {1e12, "1T"},
        {3e12, "3T"},
        {999995e9, "1000T"},
        {1e15, "1000T"},
        {static_cast<double>(std::numeric_limits<std::uint64_t>::max()), "18446744.07T"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberConverter::ConvertToKMB_Format(c.Value), c.Text) << c.Value;
}

TEST(NumberConverterTest, IntegerFormRoundsScaledAmountsAndKeepsSmallOnesAsTheyAre) {
    const Case cases[] = {
        {0, "0"},       {12.5, "12.5"},     {999, "999"},   {999.5, "999.5"}, {1000, "1K"},
        {1499, "1K"},   {1500, "2K"},       {2500, "3K"},   {999499, "999K"}, {999500, "1M"},
        {999999, "1M"}, {1250000000, "1B"}, {3.5e12, "4T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberConverter::ConvertToKMB_Format_Integer(c.Value), c.Text) << c.Value;
}

TEST(NumberConverterTest, NegativeAmountsKeepTheirSignAndNonNumbersReadAsZero) {
    EXPECT_EQ(NumberConverter::ConvertToKMB_Format(-1500), "-1.5K");
    EXPECT_EQ(NumberConverter::ConvertToKMB_Format(-0.5), "-.5");
    EXPECT_EQ(NumberConverter::ConvertToKMB_Format(-0.001), "0") << "no lone minus sign";
    EXPECT_EQ(NumberConverter::ConvertToKMB_Format_Integer(-1500), "-2K");
    EXPECT_EQ(NumberConverter::ConvertToKMB_Format_Integer(-12.5), "-12.5");

    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(NumberConverter::ConvertToKMB_Format(value), "0") << value;
        EXPECT_EQ(NumberConverter::ConvertToKMB_Format_Integer(value), "0") << value;
    }
}

// A player's locale with a decimal comma must not change the texts (they are compared and logged).
TEST(NumberConverterTest, DecimalSeparatorIsAPointWhateverTheLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string shortened = NumberConverter::ConvertToKMB_Format(2345678);
    const std::string small = NumberConverter::ConvertToKMB_Format_Integer(12.5);
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!switched) GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(shortened, "2.35M");
    EXPECT_EQ(small, "12.5");
}

}  // namespace
}  // namespace heave
