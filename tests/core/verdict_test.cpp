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

}  // namespace
