#pragma once

// What the windows that take a lot's texts share: the three fields, how a text a person typed is
// kept, and the red line that says why one cannot be.

#include <QString>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace ui {

// 品目, ロット番号 and 検査者 as rows of `form`, named TxtHinmoku, TxtRottoBango, TxtKensasha.
struct LotFields {
    QLineEdit* item;
    QLineEdit* lot;
    QLineEdit* inspector;
};
LotFields AddLotFields(QWidget* parent, QFormLayout* form);

// The field's text as it is kept, trimmed; or nothing after saying why in `why` and putting the
// focus in the field.
std::optional<QString> KeptText(QLineEdit* field, const char* name, QLabel* why);

// A wrapping label in the windows' alarm red.
QLabel* AlarmLabel(QWidget* parent, const char* objectName);

}  // namespace ui
