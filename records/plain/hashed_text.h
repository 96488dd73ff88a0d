#pragma once

// The text an entry's hash covers, made from its row as SQLite holds it: every column of the row
// but the hash, the previous entry's hash among them, so that a changed field, a deleted record or
// two records swapped all break the chain. Line by line, "key=value", the value as the row holds
// it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records::plain {

// One column of a row as SQLite holds it.
struct Cell {
    enum class Type { kNull, kInteger, kText, kOther };
    Type type = Type::kNull;
    std::int64_t integer = 0;  // of an integer, and what SQLite reads any other value as
    std::string_view text;     // of a text, in UTF-8
};

// Of a row of the draws, results or decisions table, its cells in columns.h's order.
std::string DrawText(std::span<const Cell> row);
std::string ResultText(std::span<const Cell> row);
std::string DecisionText(std::span<const Cell> row);
std::string ItemText(std::span<const Cell> row);
std::string SignatureText(std::span<const Cell> row);

// SHA-256 in lower-case hex, as the hash columns hold it.
std::string Sha256Hex(std::string_view text);

}  // namespace records::plain
