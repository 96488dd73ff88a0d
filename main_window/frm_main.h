#pragma once

// The input window. It owns every widget through Qt's parent chain; the platform (message
// boxes, lock states, help viewer, instance guard) is lent to it by the program entry.
//
// A key press travels: TextBox::keyPressEvent -> KeyPress signal -> TxtKensa_KeyPress or
// TxtNukitori_KeyPress, which may swallow it. Text changes go to TxtKensa_Change and
// TxtNukitori_Change, which keep CmdRnd enabled exactly while both fields hold text.
//
// A run (CmdRnd_Click, from the button or Enter in TxtNukitori) keeps the thread from its start
// until the result window is shown: once it has lasted a frame it paints its busy state and
// progress synchronously (a quicker run never flashes them), and keys typed from then until the
// result window takes input, to whichever window, are held (TypedAhead) and given to it in order;
// clicks meanwhile are dropped. Each draw is committed to the record store on a thread of its own
// once the result window has painted, and taken by that window once committed, or before it
// prints, saves or closes; a draw the store cannot take is shown all the same, with a box that
// says why it was not recorded. The input window's controls come back at the run's end but are
// painted a frame after the result window has painted.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>

#include "core/entries.h"
#include "plan_window/frm_hoshiki.h"
#include "records/background_appender.h"
#include "records/draw_record.h"
#include "ui/platform.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class FrmSub;
class StatusPanels;
class TextBox;
class TypedAhead;

namespace records {
template <typename Entry>
struct EntryAppended;
struct DrawRecord;
using Appended = EntryAppended<DrawRecord>;
}  // namespace records

class FrmMain final : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(const ui::Platform& platform);
    ~FrmMain() override;
    FrmMain(const FrmMain&) = delete;
    FrmMain& operator=(const FrmMain&) = delete;

    // Runs Form_Load; false when the window unloaded itself and the program is to end.
    bool Load();

protected:
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void ConnectEvents();

    void Form_Load();
    void Form_Activate();
    void MenuQuit_Click();
    void MenuHelp_Click();
    void ShowHelpHere();
    void MenuRireki_Click();
    void MenuHoshiki_Click();
    void TxtKensa_Change();
    void TxtNukitori_Change();
    void TxtKensa_KeyPress(int& keyAscii);
    void TxtNukitori_KeyPress(int& keyAscii);
    void CmdClear_Click();
    void CmdRnd_Click();
    void FrmSub_Painted();
    void FrmSub_KeysPassedOn();
    void FrmSub_Unload();
    void InputRepaint_Timer();

    std::array<QWidget*, 6> InputControls() const;  // hidden while busy
    void EnterBusyState();
    void LeaveBusyState();
    void AdvanceProgress(int value);
    FrmSub& LoadedFrmSub();  // the first access in a run loads it
    // When it went wrong, over the window that shows the draw.
    void TellOfTheRecord(QWidget* parent, const records::Appended& appended);

    void FollowEntries();  // the enabling rule of CmdRnd, and the plan kept in view
    // The plan the fields were filled from, in the status bar; said when a field changed by
    // hand leaves it out of the draw.
    void ShowPlan();
    void EmptyFields();  // both fields and the shared values, the focus in 最大数

    ui::Platform platform_;
    records::BackgroundAppender appender_;
    TypedAhead* typedAhead_ = nullptr;  // owned as a child
    bool loaded_ = false;
    bool running_ = false;
    std::optional<FrmHoshiki::Choice> planInFields_;  // what the plan window wrote, for the record
    StatusPanels* statusPanels_ = nullptr;            // the status bar's, once loaded
    bool focusSampleCount_ = false;                   // at the next activation
    bool focusWithTheKeys_ = false;   // keys typed after the result window closed placed it
    std::unique_ptr<FrmSub> frmSub_;  // kept between runs, loaded again for each
    bool frmSubLoaded_ = false;
    QElapsedTimer progressPainted_;  // since the busy state began, or its bar was last painted
    bool busyPainted_ = false;       // the busy state as a whole, in this run
    QTimer inputRepaint_;            // a frame after the result window painted

    QProgressBar* PBarSyori;
    QPushButton* CmdClear;
    QPushButton* CmdRnd;
    TextBox* TxtNukitori;
    TextBox* TxtKensa;
    QStatusBar* StatusBar1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QAction* MenuQuit;
    QAction* MenuHelp;
    QAction* MenuRireki;
    QAction* MenuHoshiki;
};
