#include "ui/shared_values.h"

ui::SharedValue Kensa;
ui::SharedValue Nukitori;

namespace ui {

bool SharedValue::IsEmpty() const {
    return Text().isEmpty();
}

QString SharedValue::Text() const {
    if (const auto* text = std::get_if<QString>(&value_)) return *text;
    if (const auto* number = std::get_if<std::int16_t>(&value_)) return QString::number(*number);
    return {};
}

std::optional<std::int16_t> SharedValue::Number() const {
    if (const auto* number = std::get_if<std::int16_t>(&value_)) return *number;
    return std::nullopt;
}

}  // namespace ui
