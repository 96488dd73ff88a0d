#include "core/verdict.h"

#include <gtest/gtest.h>

namespace {

using core::Verdict;

TEST(Verdict, AcceptsUpToAcAndRejectsFromRe) {
    struct Case {
        int d, ac, re;
        std::optional<Verdict> verdict;
    };
    for (const Case& c : {Case{0, 0, 1, Verdict::kAccept}, Case{1, 0, 1, Verdict::kReject},
                          Case{3, 3, 4, Verdict::kAccept}, Case{4, 3, 4, Verdict::kReject},
                          Case{200, 21, 22, Verdict::kReject}, Case{2, 1, 3, std::nullopt}}) {
        EXPECT_EQ(core::VerdictOf(c.d, c.ac, c.re), c.verdict) << c.d << " " << c.ac << " " << c.re;
    }
}

TEST(LotText, IsTrimmedOfBlanksIdeographicOnesToo) {
    EXPECT_EQ(core::TrimmedText("\u3000 A-100\t\u3000"), "A-100");
    EXPECT_EQ(core::TrimmedText("ロット\u3000１"), "ロット\u3000１");
    EXPECT_EQ(core::TrimmedText(" \u3000 "), "");
}

TEST(LotText, RefusesControlsBadUtf8AndMoreThanAHundredCharacters) {
    EXPECT_EQ(core::TextRefusal("品目", "部品 A-100 第２工場"), std::nullopt);
    EXPECT_EQ(core::TextRefusal("品目", std::string(100, 'x')), std::nullopt);
    std::string hundredKanji;
    for (int i = 0; i < 100; ++i) hundredKanji += "検";
    EXPECT_EQ(core::TextRefusal("品目", hundredKanji), std::nullopt);
    for (const std::string& wrong :
         {std::string(101, 'x'), hundredKanji + "a", std::string("a\nb"), std::string("a\tb"),
          std::string("a\x7f"), std::string("a\xc2\x85"), std::string("\xff"),
          std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("\xe6\xa4")}) {
        const auto refusal = core::TextRefusal("検査者", wrong);
        ASSERT_TRUE(refusal) << wrong;
        EXPECT_TRUE(refusal->starts_with("検査者")) << *refusal;
    }
}

// A new text may not turn what is printed around (U+202E makes L-9 read 9-L) or hide characters;
// what the chain check accepts of earlier entries does not change.
TEST(LotText, KeepsNoInvisibleFormatCharacter) {
    for (const char* hidden : {"\u202e", "\u202a", "\u2066", "\u2069", "\u200b", "\u200d", "\u200e",
                               "\u2028", "\u2060", "\ufeff", "\u00ad", "\U000e0041"}) {
        std::string text = std::string("佐") + hidden + "藤";
        const auto refusal = core::KeepText("検査者", text);
        ASSERT_TRUE(refusal) << "U+" << std::hex << static_cast<int>(hidden[0]);
        EXPECT_TRUE(refusal->starts_with("検査者")) << *refusal;
        EXPECT_EQ(core::TextRefusal("検査者", text), std::nullopt);
    }
    for (const char* kept : {"A-100 ブラケット", "ｶﾞｽｹｯﾄ", "Ø 12 mm", "\u8449\U000e0100"}) {
        std::string text = kept;
        EXPECT_EQ(core::KeepText("品目", text), std::nullopt) << kept;
    }
}

}  // namespace
