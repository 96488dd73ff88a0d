#include "core/entries.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace core {
namespace {

using Outcome = std::variant<Entries, Rejection>;

struct EntryCase {
    const char* name;
    std::string lotSize;
    std::string sampleCount;
    Outcome expected;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr Rejection R1 = Rejection::kNotNumeric;
constexpr Rejection R2 = Rejection::kNotPositive;
constexpr Rejection R3 = Rejection::kSampleNotBelowLot;
constexpr Rejection R4 = Rejection::kAboveLimits;
Outcome Pass(std::int16_t lot, std::int16_t sample) {
    return Entries{lot, sample};
}

class CheckEntriesTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CheckEntriesTest, GivesOutcome) {
    const EntryCase& c = GetParam();
    const EntryCheck check = CheckEntries(c.lotSize, c.sampleCount);
    EXPECT_EQ(check.outcome, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckEntriesTest,
    ::testing::Values(
        // Not numeric: tested on both texts before any value is looked at.
        EntryCase{"BothEmpty", "", "", R1}, EntryCase{"LotEmpty", "", "10", R1},
        EntryCase{"SampleEmpty", "100", "", R1}, EntryCase{"LettersInLot", "12a", "10", R1},
        EntryCase{"LettersInSampleLotAlsoZero", "0", "12a", R1},
        EntryCase{"OnlyBlanks", "   ", "10", R1}, EntryCase{"LonePoint", ".", "10", R1},
        EntryCase{"SignOnly", "-", "10", R1}, EntryCase{"TwoSigns", "+-5", "1", R1},
        EntryCase{"BlankInsideNumber", "1 00", "10", R1},
        EntryCase{"ExponentWithoutDigits", "1e", "1", R1},
        // Forms a person typing a count does not mean as a number.
        EntryCase{"CurrencySign", "¥100", "10", R1}, EntryCase{"DollarSign", "$100", "10", R1},
        EntryCase{"HexPrefix", "&H64", "10", R1}, EntryCase{"OctalPrefix", "&O144", "10", R1},
        EntryCase{"TrailingSign", "100-", "10", R1}, EntryCase{"Parentheses", "(100)", "10", R1},
        EntryCase{"DecimalComma", "10,00", "1", R1}, EntryCase{"LeadingComma", ",100", "1", R1},
        EntryCase{"TrailingComma", "100,", "1", R1},
        EntryCase{"FirstGroupOfFour", "1000,000", "1", R1},
        EntryCase{"CommaInFraction", "1.0,00", "1", R1},
        EntryCase{"ArabicIndicDigits", "١٠٠", "10", R1}, EntryCase{"TabInside", "1\t00", "10", R1},
        EntryCase{"LineBreakInside", "1\n00", "10", R1},
        EntryCase{"ControlCharacter", "10\x01", "1", R1},
        EntryCase{"NulInside", std::string("1\0", 2), "1", R1},
        EntryCase{"InvalidUtf8", "\xEF\xBC", "1", R1},
        EntryCase{"LoneSurrogateBytes", "\xED\xA0\x80", "1", R1},
        // Order of the checks: the first that holds decides.
        EntryCase{"LotOne", "1", "1", R3},
        EntryCase{"SampleAboveLotBeforeLimit", "500", "2000", R3},
        EntryCase{"EqualCounts", "10", "10", R3}, EntryCase{"LotZero", "0", "1", R2},
        EntryCase{"SampleNegative", "10", "-3", R2},
        EntryCase{"LotFarNegative", "-40000", "10", R2},
        EntryCase{"LotAboveLimit", "32737", "10", R4},
        EntryCase{"SampleAboveLimit", "5000", "1001", R4},
        EntryCase{"LotFarAboveLimit", "40000", "10", R4},
        EntryCase{"SampleFarAboveLot", "100", "40000", R3},
        EntryCase{"BothFarAboveLimitsLotLarger", "100000", "40000", R4},
        // Rounding to the nearest, ties to even.
        EntryCase{"SampleHalfRoundsDown", "10", "2.5", Pass(10, 2)},
        EntryCase{"SampleThreeAndHalfRoundsUp", "10", "3.5", Pass(10, 4)},
        EntryCase{"SampleBelowHalfIsZero", "10", "0.4", R2},
        EntryCase{"SampleNegativeHalfIsZero", "10", "-0.5", R2},
        EntryCase{"SampleJustAboveHalf", "10", "0.5000001", Pass(10, 1)},
        EntryCase{"LotRoundsUpToLimit", "32735.5", "10", Pass(32736, 10)},
        EntryCase{"LotRoundsUpPastLimit", "32736.5", "10", Pass(32736, 10)},
        EntryCase{"LotRoundsPastLimitOdd", "32737.5", "10", R4},
        EntryCase{"CarryIntoNewDigit", "999.5", "999.6", R3},
        // Accepted spellings.
        EntryCase{"Blanks", " 12 ", "3", Pass(12, 3)},
        EntryCase{"PastedCell", "12\r\n", "\t3\n", Pass(12, 3)},
        EntryCase{"ThousandsSeparator", "1,000", "10", Pass(1000, 10)},
        EntryCase{"Separators", "32,736", "1,000", Pass(32736, 1000)},
        EntryCase{"PlusSign", "+100", "+10", Pass(100, 10)},
        EntryCase{"Exponent", "1e2", "1E1", Pass(100, 10)},
        EntryCase{"FractionOnly", ".5e3", "10", Pass(500, 10)},
        EntryCase{"TrailingPoint", "100.", "10", Pass(100, 10)},
        EntryCase{"LeadingZeros", "000100", "0010", Pass(100, 10)},
        EntryCase{"FullWidthLargestPair", "３２７３６", "１０００", Pass(32736, 1000)},
        EntryCase{"FullWidthSignPointComma", "＋１，０００．０", "－３", R2},
        EntryCase{"IdeographicSpaces", "\u3000100\u3000", "10", Pass(100, 10)},
        EntryCase{"SmallestPair", "2", "1", Pass(2, 1)},
        // Values far outside 16 bits compare by value.
        EntryCase{"HugeExponent", "1e400", "10", R4}, EntryCase{"HugeNegative", "-1e999", "10", R2},
        EntryCase{"HugeExponentsOrdered", "1e401", "1e400", R4},
        EntryCase{"HugeExponentsReversed", "1e400", "1e401", R3},
        EntryCase{"TinyRoundsToZero", "1e-400", "1", R2},
        EntryCase{"ExponentBeyondInt64", "1e99999999999999999999999", "5", R4},
        EntryCase{"NegativeExponentBeyondInt64", "5e-99999999999999999999999", "1", R2},
        EntryCase{"ZeroWithHugeExponent", "0e99999999999999999999999", "1", R2},
        EntryCase{"HugeExponentsDiffer", "1e2000000000000000000", "1e1000000000000000000", R4},
        EntryCase{"HugeExponentsDifferReversed", "1e1000000000000000000", "1e2000000000000000000",
                  R3},
        EntryCase{"HugeExponentsEqualValues", "10e1000000000000000000", "1e1000000000000000001",
                  R3},
        EntryCase{"HugeExponentsDigitsShiftScale", "0.001e1000000000000000000",
                  "1e999999999999999997", R3},
        EntryCase{"HugeExponentsCarryAcrossDigits",
                  "1" + std::string(30, '0') + "e999999999999999999999", "1e1000000000000000000000",
                  R4},
        EntryCase{"HugeExponentBorrowsAcrossDigits",
                  "0." + std::string(20, '0') + "1e100000000000000000000", "1e99999999999999999978",
                  R4},
        EntryCase{"LongDigitsDifferInLastPlace", "1" + std::string(1000, '0') + "1",
                  "1" + std::string(1001, '0'), R4},
        EntryCase{"LongDigitsEqual", std::string(1000, '7'), std::string(1000, '7'), R3}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(CheckEntries, ReturnsNarrowedTextsWhateverTheOutcome) {
    const EntryCheck check = CheckEntries("１２ａ", "　１０");
    EXPECT_EQ(check.narrowedLotSize, "12a");
    EXPECT_EQ(check.narrowedSampleCount, " 10");
    EXPECT_EQ(check.outcome, Outcome{R1});
}

TEST(CheckEntries, MegabyteOfDigitsOrOfExponentIsComparedExactly) {
    const std::string huge(1 << 20, '9');
    EXPECT_EQ(CheckEntries(huge, "10").outcome, Outcome{R4});
    EXPECT_EQ(CheckEntries("10", huge).outcome, Outcome{R3});
    EXPECT_EQ(CheckEntries("1e" + huge, "1e" + huge.substr(1)).outcome, Outcome{R4});
    EXPECT_EQ(CheckEntries("1e" + huge.substr(1), "1e" + huge).outcome, Outcome{R3});
}

TEST(Narrow, MapsEveryFullWidthFormAndKeepsTheRest) {
    for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) {
        const char encoded[] = {static_cast<char>(0xEF),
                                static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                static_cast<char>(0x80 | (c & 0x3F)), 0};
        EXPECT_EQ(Narrow(encoded), std::string(1, static_cast<char>(c - 0xFEE0)));
    }
    EXPECT_EQ(Narrow("\u3000"), " ");
    EXPECT_EQ(Narrow("検査ｶﾅ\uFF5F"), "検査ｶﾅ\uFF5F");  // outside the ASCII block: kept
    EXPECT_EQ(Narrow("\xEF\xBC"), "\xEF\xBC");          // truncated sequence kept as it is
}

TEST(BoxOf, GivesTheExactTextsAndTitles) {
    EXPECT_EQ(BoxOf(R1).message,
              "不正な値を入力しました。すべての項目に数字（正の整数）を入力してください");
    EXPECT_EQ(BoxOf(R2).message, "０以下の数字は入力できません");
    EXPECT_EQ(BoxOf(R3).message, "検査数以上の抜き取り数を指定することは出来ません");
    EXPECT_EQ(BoxOf(R4).message, "検査数は32737以上、抜き取り数は1001以上の数字は入力できません。");
    for (const Rejection r : {R1, R2, R3}) EXPECT_EQ(BoxOf(r).title, "エラー");
    EXPECT_EQ(BoxOf(R4).title, "処理遅延対策");
}

}  // namespace
}  // namespace core
