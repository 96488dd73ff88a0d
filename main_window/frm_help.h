#pragma once

// Help.txt shown by the tool itself, read-only, for when no viewer of the platform can show it.

#include <QDialog>

class FrmHelp final : public QDialog {
    Q_OBJECT

public:
    FrmHelp(const QString& text, QWidget* parent);
    FrmHelp(const FrmHelp&) = delete;
    FrmHelp& operator=(const FrmHelp&) = delete;
};
