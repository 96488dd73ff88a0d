#pragma once

// The two program-wide values of the current run, read and written by both windows: the run
// command stores the narrowed entry texts and then N and n, the result window reads them for its
// title, and clearing empties them.

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace ui {

class SharedValue final {
public:
    void Clear() { value_ = std::monostate{}; }
    void SetText(const QString& text) { value_ = text; }
    void SetNumber(std::int16_t number) { value_ = number; }

    bool IsEmpty() const;
    // What the value reads as in a text: a number in decimal, nothing as the empty text.
    QString Text() const;
    std::optional<std::int16_t> Number() const;

private:
    std::variant<std::monostate, QString, std::int16_t> value_;
};

}  // namespace ui

// Lot size N and sample count n.
extern ui::SharedValue Kensa;
extern ui::SharedValue Nukitori;
