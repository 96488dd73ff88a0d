#include "main_window/frm_help.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "faces/japanese_faces.h"

FrmHelp::FrmHelp(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("ヘルプ - Help.txt"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new QPlainTextEdit(text, this);
    page->setObjectName(QStringLiteral("HelpText"));
    page->setAccessibleName(QStringLiteral("ヘルプ"));
    page->setReadOnly(true);
    page->setFont(faces::GothicFont(10.5, false));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page);
    layout->addWidget(buttons);
    resize(560, 420);
}
