#include "ui/startup_failure.h"

#include "ui/platform.h"

namespace ui {

void ShowStartupFailure(MessageBoxes& boxes, QWidget* parent, const QString& detail) {
    boxes.Critical(parent,
                   QStringLiteral("起動に必要な実行時ライブラリが見つからないか、正しく動作して"
                                  "いません。\n必要なライブラリを別途ダウンロードしてインストール"
                                  "してください。\n\n（詳細: %1）")
                       .arg(detail),
                   QStringLiteral("実行時エラー"));
}

void ShowInstanceCheckFailure(MessageBoxes& boxes, QWidget* parent, const QString& reason) {
    boxes.Critical(parent,
                   QStringLiteral("Tolbek がすでに起動しているかどうかを確かめられません。\n%1\n\n"
                                  "このまま使えますが、二重起動は防げません。")
                       .arg(reason),
                   QStringLiteral("実行時エラー"));
}

}  // namespace ui
