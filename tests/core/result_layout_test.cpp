#include "core/result_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace core {
namespace {

TEST(ResultLayout, CellsRunTenToARow) {
    EXPECT_EQ(CellOf(0), (Cell{0, 0}));
    EXPECT_EQ(CellOf(9), (Cell{0, 9}));
    EXPECT_EQ(CellOf(10), (Cell{1, 0}));
    EXPECT_EQ(CellOf(999), (Cell{99, 9}));
    for (int k = 0; k < kGridRows * kGridColumns; ++k) {
        const Cell cell = CellOf(k);
        ASSERT_EQ(OrdinalOf(cell.row, cell.column), k + 1);
    }
}

TEST(ResultLayout, TitlesReadExactly) {
    EXPECT_EQ(FullTitle("500", "20", OrdinalOf(1, 3)),
              "結果表示　最大数 ＝ 500　抜き取り数 ＝ 20　抜き取り 14 個目");
    EXPECT_EQ(FullTitle("100", "10", 1),
              "結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 1 個目");
    EXPECT_EQ(ShortTitle("500", "20"), "結果表示　最大数 ＝ 500　抜き取り数 ＝ 20");
}

TEST(ResultLayout, SelectionTextDropsTrailingEmptyCellsAndEmptyRows) {
    EXPECT_EQ(SelectionText({{"3", "17", ""}, {"", "", ""}, {"", "40", ""}}), "3\t17\n\t40\n");
    EXPECT_EQ(SelectionText({{"", ""}}), "");
    EXPECT_EQ(SelectionText({}), "");
}

class GridFillTest : public ::testing::TestWithParam<int> {};

TEST_P(GridFillTest, WritesEachNumberOnceFromTheTopLeft) {
    const int count = GetParam();
    std::vector<std::int16_t> sample(static_cast<std::size_t>(count));
    std::iota(sample.begin(), sample.end(), std::int16_t{101});
    const std::vector<CellText> cells = GridFill(sample);
    const int written = std::min(count, kGridRows * kGridColumns);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(written));
    for (int k = 0; k < written; ++k) {
        const CellText& cell = cells[static_cast<std::size_t>(k)];
        EXPECT_EQ(cell.cell, CellOf(k));
        EXPECT_EQ(cell.text, std::to_string(101 + k));
        EXPECT_LT(cell.cell.row, kGridRows);
    }
}

// 1001 cannot come from a checked run; the grid still takes only its 1000 cells.
INSTANTIATE_TEST_SUITE_P(Counts, GridFillTest, ::testing::Values(0, 1, 10, 23, 1000, 1001));

}  // namespace
}  // namespace core
