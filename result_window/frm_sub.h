#pragma once

// The modal result window: the sorted sample in the grid FGkekka, ten to a row. The title and
// the red bold cell follow the grid's current cell; Escape, Backspace or the close box unload
// the window, and every way of closing passes through Form_Unload, which empties the main
// window for the next run. It is made afresh for each run and destroyed after it.

#include <QDialog>

#include "ui/platform.h"

class FlexGrid;
class QLineEdit;
class QPushButton;

// The controls of the input window that unloading this window empties.
struct MainWindowEntries {
    QLineEdit* TxtKensa;
    QLineEdit* TxtNukitori;
    QPushButton* CmdRnd;
};

class FrmSub final : public QDialog {
    Q_OBJECT

public:
    // Loading: builds the window from its layout and runs Form_Load.
    FrmSub(ui::MessageBoxes& messageBoxes, const MainWindowEntries& main, QWidget* parent);
    FrmSub(const FrmSub&) = delete;
    FrmSub& operator=(const FrmSub&) = delete;

    FlexGrid* FGkekka;

    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload(int& cancel);
    void FGkekka_LeaveCell();
    void FGkekka_EnterCell();
    void FGkekka_SelChange();
    void FGkekka_KeyPress(int& keyAscii);

    void MarkCurrentCell();  // title and red bold for the current cell

    ui::MessageBoxes& messageBoxes_;
    MainWindowEntries main_;
    bool unloaded_ = false;
};
