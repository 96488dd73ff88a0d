#include "core/result_layout.h"

#include <algorithm>

namespace core {

Cell CellOf(int k) {
    return {k / kGridColumns, k % kGridColumns};
}

int OrdinalOf(int row, int column) {
    return row * kGridColumns + column + 1;
}

std::string ShortTitle(std::string_view lotSize, std::string_view sampleCount) {
    std::string title = "結果表示　最大数 ＝ ";
    title += lotSize;
    title += "　抜き取り数 ＝ ";
    title += sampleCount;
    return title;
}

std::string OrdinalText(int ordinal) {
    return "抜き取り " + std::to_string(ordinal) + " 個目";
}

std::string FullTitle(std::string_view lotSize, std::string_view sampleCount, int ordinal) {
    return ShortTitle(lotSize, sampleCount) + "　" + OrdinalText(ordinal);
}

std::vector<CellText> GridFill(std::span<const std::int16_t> sample) {
    const std::size_t count = std::min<std::size_t>(sample.size(), kGridRows * kGridColumns);
    std::vector<CellText> cells;
    cells.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        cells.push_back({CellOf(static_cast<int>(k)), std::to_string(sample[k])});
    }
    return cells;
}

std::string SelectionText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const std::vector<std::string>& row : rows) {
        const auto last = std::find_if(row.rbegin(), row.rend(),
                                       [](const std::string& cell) { return !cell.empty(); });
        if (last == row.rend()) continue;
        const auto end = last.base();
        for (auto cell = row.begin(); cell != end; ++cell) {
            if (cell != row.begin()) text += '\t';
            text += *cell;
        }
        text += '\n';
    }
    return text;
}

}  // namespace core
