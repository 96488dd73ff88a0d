#pragma once

// The modal result window: the sorted sample in the grid FGkekka, ten to a row. The title and
// the red bold cell follow the grid's current cell; Escape, Backspace or the close box unload
// the window, and every way of closing passes through Form_Unload, which empties the main
// window for the next run. Ctrl+P and Ctrl+S (and the grid's context menu) print and save the
// draw, and Ctrl+E (検査結果...) opens the inspection result window for it. The input window keeps
// it hidden between runs and loads it again for each.

#include <QDialog>
#include <QFuture>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/record_store.h"
#include "ui/key_ascii.h"
#include "ui/platform.h"

class FlexGrid;

class FrmSub final : public QDialog {
    Q_OBJECT

public:
    // Loading: builds the window from its layout and runs Form_Load.
    FrmSub(const ui::Platform& platform, QWidget* parent);
    // Loads the window again as if it were built anew: an empty grid, the current cell (0, 0),
    // scrolled to the top, no record; then Form_Load. Keeping one window between runs spares
    // each run the building of a thousand-cell grid and its native window.
    void Load();
    FrmSub(const FrmSub&) = delete;
    FrmSub& operator=(const FrmSub&) = delete;

    // The sample shown, ten to a row.
    void ShowSample(const std::vector<std::int16_t>& sample);
    // The draw the grid shows, for printing and saving; numbered 0 when it was not recorded.
    void SetRecord(records::DrawRecord record) { record_ = std::move(record); }
    // Its record, appended by `append` once the window's first paint has gone to the display,
    // so that the commit does not compete with it (or 50 ms after this call, should it not have
    // painted by then): taken once committed, or before anything that needs it (printing, saving,
    // the inspection result, closing), and `told` then hears what became of it. Keys do not wait
    // for it.
    void AwaitRecord(std::function<QFuture<records::Appended>()> append,
                     std::function<void(QWidget* parent, const records::Appended&)> told);

    // Where the keys typed before it takes input are held: asked for them once it takes input,
    // and given them, in order, once what became of the record has been told.
    void TypeAhead(std::function<ui::TypedKeys()> typedAhead) {
        typedAhead_ = std::move(typedAhead);
    }

    void done(int result) override;

signals:
    // Once a load, after the window's first paint.
    void Painted();
    // A key typed after the window closed went on to the input window's field.
    void KeysPassedOn();
    // Unloading, before any key typed after the close is passed on: the input window empties its
    // fields and takes the focus then, so that those keys go there.
    void Unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlexGrid* FGkekka;
    void Form_Load();
    void Form_Unload(int& cancel);
    void FGkekka_LeaveCell();
    void FGkekka_EnterCell();
    void FGkekka_SelChange();
    void FGkekka_KeyPress(int& keyAscii);
    void MenuPrint_Click();
    void MenuSave_Click();
    void MenuKensa_Click();
    void MenuDaini_Click();  // a double plan's second sample, once the first's result asks

    void MarkCurrentCell();  // title and red bold for the current cell
    void StartRecord();      // the append, once
    void TakeRecord();       // waits for the commit, once
    void Committed();
    void Tell();  // what became of the record, once
    void Type(const ui::TypedKeys& keys);
    void PassOn(QKeyEvent* key);
    records::InspectedDraw Inspected();  // the draw with its newest result, when it has one

    ui::Platform platform_;
    records::DrawRecord record_;
    std::function<QFuture<records::Appended>()> append_;
    QTimer recordUnpainted_;  // starts the append of a window that has not painted yet
    QFuture<records::Appended> pending_;
    QFutureWatcher<records::Appended>* committed_;
    std::function<void(QWidget*, const records::Appended&)> told_;
    std::optional<records::Appended> untold_;
    std::function<ui::TypedKeys()> typedAhead_;
    bool unloaded_ = false;
};
