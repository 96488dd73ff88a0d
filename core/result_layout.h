#pragma once

// How a sorted sample is laid out in the result grid, ten to a row, and how the result window's
// title names the current cell.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr int kGridRows = 100;
inline constexpr int kGridColumns = 10;

struct Cell {
    int row;
    int column;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellText {
    Cell cell;
    std::string text;
    friend bool operator==(const CellText&, const CellText&) = default;
};

// The cell of the k-th number (from 0) of the sorted sample.
Cell CellOf(int k);
// The 1-based position in the sample of the number a cell holds.
int OrdinalOf(int row, int column);

// "抜き取り 14 個目": which sample a cell holds, as the full title and screen readers say it.
std::string OrdinalText(int ordinal);
// N and n come as the texts the shared values hold.
std::string FullTitle(std::string_view lotSize, std::string_view sampleCount, int ordinal);
std::string ShortTitle(std::string_view lotSize, std::string_view sampleCount);

// The cells to write, from the top row and each row from the left; numbers past the grid's
// 1000 cells are left out.
std::vector<CellText> GridFill(std::span<const std::int16_t> sample);

// The text a spreadsheet takes from a block of cells: cells joined by tabs, rows by line breaks,
// with trailing empty cells and empty rows left out.
std::string SelectionText(const std::vector<std::vector<std::string>>& rows);

}  // namespace core
