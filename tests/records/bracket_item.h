#pragma once

// An item of the item master as a buyer's sheet gives it: two classes of defect and two
// inspection items, for the tests of every room that reads the master.

#include <QTimeZone>

#include "records/draw_record.h"

namespace records {

inline ItemDefinition BracketItem(const QString& code = QStringLiteral("C-1")) {
    ItemDefinition item;
    item.definedAt = QDateTime(QDate(2026, 12, 20), QTime(8, 0), QTimeZone(9 * 3600));
    item.code = code;
    item.name = QStringLiteral("ブラケット");
    item.drawing = QStringLiteral("DWG-1001");
    item.revision = QStringLiteral("B");
    item.level = QStringLiteral("II");
    item.classes = {{QStringLiteral("重欠点"), QStringLiteral("0.65")},
                    {QStringLiteral("軽欠点"), QStringLiteral("2.5")}};
    item.inspections = {
        {QStringLiteral("外径"), QStringLiteral("φ12.0±0.1"), QStringLiteral("マイクロメータ")},
        {QStringLiteral("外観"), {}, {}}};
    item.inspector = QStringLiteral("品質課 田中");
    item.reason = QStringLiteral("新規");
    return item;
}

}  // namespace records
