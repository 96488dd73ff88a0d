#include "main_window/frm_help.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/appearance.h"

FrmHelp::FrmHelp(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("ヘルプ - Help.txt"));
    setWindowIcon(ui::FishIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new QPlainTextEdit(text, this);
    page->setObjectName(QStringLiteral("HelpText"));
    page->setAccessibleName(QStringLiteral("ヘルプ"));
    page->setReadOnly(true);
    page->setFont(ui::GothicFont(10.5, false));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    resize(560, 420);
}
