#include "ui/lot_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/verdict.h"

namespace ui {

LotFields AddLotFields(QWidget* parent, QFormLayout* form) {
    const auto field = [&](const char* name, const QString& label, const QString& accessibleName) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(accessibleName);
        form->addRow(label, edit);
        return edit;
    };
    return {field("TxtHinmoku", QStringLiteral("品目(&I)"), QStringLiteral("品目")),
            field("TxtRottoBango", QStringLiteral("ロット番号(&N)"), QStringLiteral("ロット番号")),
            field("TxtKensasha", QStringLiteral("検査者(&K)"), QStringLiteral("検査者"))};
}

std::optional<QString> KeptText(QLineEdit* field, const char* name, QLabel* why) {
    std::string text = field->text().toStdString();
    if (const auto refusal = core::KeepText(name, text)) {
        why->setText(QString::fromStdString(*refusal));
        field->setFocus();
        return std::nullopt;
    }
    return QString::fromStdString(text);
}

QLabel* AlarmLabel(QWidget* parent, const char* objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    QPalette alarm = label->palette();
    alarm.setColor(QPalette::WindowText, QColor(192, 0, 0));
    label->setPalette(alarm);
    return label;
}

}  // namespace ui
