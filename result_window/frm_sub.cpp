#include "result_window/frm_sub.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <utility>

#include "core/result_layout.h"
#include "faces/japanese_faces.h"
#include "ledger/ledger_checkpoints.h"
#include "ui/appearance.h"
#include "ui/flex_grid.h"
#include "ui/key_ascii.h"
#include "ui/shared_values.h"
#include "ui/startup_failure.h"
#include "verdict_window/frm_kekka.h"

using ui::Px;

namespace {

QString Title(int ordinal) {
    return QString::fromStdString(
        core::FullTitle(Kensa.Text().toStdString(), Nukitori.Text().toStdString(), ordinal));
}

}  // namespace

FrmSub::FrmSub(const ui::Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
    setObjectName(QStringLiteral("FrmSub"));
    setWindowTitle(QStringLiteral("結果表示"));
    setCursor(ui::RainbowPointer());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(Px(9255), Px(5415));

    // Placed just outside the client area on every side, so that its border does not show.
    FGkekka = new FlexGrid(core::kGridRows, core::kGridColumns, this);
    FGkekka->setObjectName(QStringLiteral("FGkekka"));
    FGkekka->setGeometry(Px(-45), Px(-45), Px(9330), Px(5505));
    FGkekka->setFont(faces::GothicFont(9, false));
    FGkekka->verticalHeader()->setDefaultSectionSize(FGkekka->fontMetrics().height() + 6);
    FGkekka->setAccessibleName(QStringLiteral("抜き取り結果"));
    // The window's surface shows the input window's pointer; the grid, a control, its own.
    FGkekka->setCursor(Qt::ArrowCursor);

    committed_ = new QFutureWatcher<records::Appended>(this);
    connect(committed_, &QFutureWatcherBase::finished, this, &FrmSub::Committed);
    recordUnpainted_.setSingleShot(true);
    recordUnpainted_.setInterval(50);
    connect(&recordUnpainted_, &QTimer::timeout, this, &FrmSub::StartRecord);

    connect(FGkekka, &FlexGrid::LeaveCell, this, &FrmSub::FGkekka_LeaveCell);
    connect(FGkekka, &FlexGrid::EnterCell, this, &FrmSub::FGkekka_EnterCell);
    connect(FGkekka, &FlexGrid::SelChange, this, &FrmSub::FGkekka_SelChange);
    connect(FGkekka, &FlexGrid::KeyPress, this, &FrmSub::FGkekka_KeyPress);
    connect(FGkekka->AddCommand(QStringLiteral("印刷..."), QKeySequence::Print),
            &QAction::triggered, this, &FrmSub::MenuPrint_Click);
    connect(FGkekka->AddCommand(QStringLiteral("保存..."), QKeySequence::Save), &QAction::triggered,
            this, &FrmSub::MenuSave_Click);
    connect(FGkekka->AddCommand(QStringLiteral("検査結果..."), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &FrmSub::MenuKensa_Click);
    connect(
        FGkekka->AddCommand(QStringLiteral("第 2 サンプル"), QKeySequence(Qt::CTRL | Qt::Key_2)),
        &QAction::triggered, this, &FrmSub::MenuDaini_Click);
    Load();
}

void FrmSub::ShowSample(const std::vector<std::int16_t>& sample) {
    FGkekka->Fill(core::GridFill(sample));
}

void FrmSub::Load() {
    unloaded_ = false;
    record_ = {};
    append_ = {};
    recordUnpainted_.stop();
    pending_ = {};
    told_ = {};
    untold_.reset();
    setWindowTitle(QStringLiteral("結果表示"));
    move(Px(1125), Px(1035));
    FGkekka->Reset();
    FGkekka->viewport()->installEventFilter(this);  // until the first paint
    Form_Load();
}

void FrmSub::Form_Load() {
    try {
        // The full title at load, whatever the first cell holds.
        setWindowTitle(Title(core::OrdinalOf(FGkekka->Row(), FGkekka->Col())));
        FGkekka->SetCellForeColor(QColor(255, 0, 0));
        FGkekka->SetCellFontBold(true);
    } catch (const std::exception& failure) {
        ui::ShowStartupFailure(platform_.messageBoxes, this,
                               QString::fromStdString(failure.what()));
    }
}

void FrmSub::AwaitRecord(std::function<QFuture<records::Appended>()> append,
                         std::function<void(QWidget*, const records::Appended&)> told) {
    append_ = std::move(append);
    told_ = std::move(told);
    recordUnpainted_.start();
}

void FrmSub::StartRecord() {
    recordUnpainted_.stop();
    if (!append_) return;
    pending_ = std::exchange(append_, {})();
    committed_->setFuture(pending_);
}

bool FrmSub::eventFilter(QObject* watched, QEvent* event) {
    // Keys the platform still sends the window once it has closed (a busy program reads them
    // late, after the Escape that closed it) belong to the input window.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched == windowHandle() && !isVisible()) {
        PassOn(static_cast<QKeyEvent*>(event));
        return true;
    }
    // Queued, so that it runs once the window's first paint is done.
    if (event->type() == QEvent::Paint && watched == FGkekka->viewport()) {
        FGkekka->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            emit Painted();
            // Once the event loop has handed the pixels to the display, as it does before it
            // waits: a commit begun sooner competes with sending them.
            QTimer::singleShot(1, Qt::PreciseTimer, this, &FrmSub::StartRecord);
            Type(typedAhead_ ? std::exchange(typedAhead_, {})() : ui::TypedKeys{});
        });
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSub::TakeRecord() {
    StartRecord();
    if (!pending_.isValid()) return;
    records::Appended appended = std::exchange(pending_, {}).result();
    if (appended.record) record_ = *appended.record;
    untold_ = std::move(appended);
}

void FrmSub::Type(const ui::TypedKeys& keys) {
    for (const std::unique_ptr<QKeyEvent>& key : keys) {
        // An Escape among them closed the window: the keys after it are the input window's.
        if (!isVisible()) {
            PassOn(key.get());
            continue;
        }
        // Its own focus, which it may not have been given yet.
        QCoreApplication::sendEvent(focusWidget() != nullptr ? focusWidget() : FGkekka, key.get());
    }
}

// A key typed after the window closed, which it would drop, goes to the input window's field,
// in the order typed.
void FrmSub::PassOn(QKeyEvent* key) {
    QWidget* input = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (input == nullptr) return;
    QCoreApplication::sendEvent(input->focusWidget() != nullptr ? input->focusWidget() : input,
                                key);
    emit KeysPassedOn();
}

// Also heard for the commit of an earlier load, taken when that one closed.
void FrmSub::Committed() {
    if (!pending_.isValid() || !pending_.isFinished()) return;
    TakeRecord();
    Tell();
}

void FrmSub::Tell() {
    if (!untold_ || !told_) return;
    const records::Appended appended = *std::exchange(untold_, std::nullopt);
    told_(this, appended);
}

// Closing the box, Escape (QDialog's own handling included) and FGkekka_KeyPress all end here.
void FrmSub::done(int result) {
    TakeRecord();  // closed before it painted: the user still hears of the record
    Tell();
    // Closed before it painted: what was typed ahead is the input window's, after the close.
    const ui::TypedKeys typedAhead =
        typedAhead_ ? std::exchange(typedAhead_, {})() : ui::TypedKeys{};
    if (!unloaded_) {
        unloaded_ = true;
        int cancel = 0;
        Form_Unload(cancel);
    }
    QDialog::done(result);
    Type(typedAhead);
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    // Qt ties a window's focus changes to the application each time it activates it, and unties
    // them only when another window takes the focus from it, not when it is hidden while focused:
    // kept hidden between runs, this window would gather one more tie a run.
    if (QWindow* window = windowHandle()) {
        disconnect(window, &QWindow::focusObjectChanged, qApp, nullptr);
    }
}

void FrmSub::Form_Unload(int& /*cancel: never set, closing is never refused*/) {
    emit Unloaded();
    // Unloaded, the window keeps no numbers: kept hidden between runs, it would still hand the
    // last draw to anyone reading its grid (a screen reader among them).
    FGkekka->Clear();
}

void FrmSub::FGkekka_SelChange() {
    MarkCurrentCell();
}

void FrmSub::FGkekka_EnterCell() {
    MarkCurrentCell();
}

void FrmSub::MarkCurrentCell() {
    setWindowTitle(FGkekka->Text().isEmpty()
                       ? QString::fromStdString(core::ShortTitle(Kensa.Text().toStdString(),
                                                                 Nukitori.Text().toStdString()))
                       : Title(core::OrdinalOf(FGkekka->Row(), FGkekka->Col())));
    FGkekka->SetCellForeColor(QColor(255, 0, 0));
    FGkekka->SetCellFontBold(true);
}

void FrmSub::FGkekka_LeaveCell() {
    FGkekka->SetCellForeColor(QColor(0, 0, 0));
    FGkekka->SetCellFontBold(false);
}

void FrmSub::MenuPrint_Click() {
    TakeRecord();
    platform_.recordOutput.Print(this, ledger::SheetOf(platform_.store, Inspected()));
}

void FrmSub::MenuSave_Click() {
    TakeRecord();
    platform_.recordOutput.Save(this, ledger::SheetOf(platform_.store, Inspected()));
}

records::InspectedDraw FrmSub::Inspected() {
    std::vector<records::ResultRecord> results;
    if (record_.number > 0)
        results = platform_.store.ResultsOf(record_.number)
                      .value_or(std::vector<records::ResultRecord>{});
    return {record_, results.empty() ? std::nullopt : std::optional(results.back())};
}

void FrmSub::MenuKensa_Click() {
    TakeRecord();
    if (record_.number == 0) {
        platform_.messageBoxes.Critical(
            this, QStringLiteral("この抽出は記録されていないため、検査結果を記録できません"),
            QStringLiteral("検査結果"));
        return;
    }
    FrmKekka inspection(platform_, record_, this);
    inspection.exec();
    // A first sample that decides neither way is followed by its second at once.
    const auto& recorded = inspection.Recorded();
    if (recorded && recorded->result.verdict == records::Verdict::kSecondSample) MenuDaini_Click();
}

void FrmSub::MenuDaini_Click() {
    TakeRecord();
    const records::InspectedDraw first = Inspected();
    const records::Draw second = records::SecondSampleDraw(first, records::Origin::kInputWindow);
    QString refusal = record_.number == 0
                          ? QStringLiteral("この抽出は記録されていません")
                          : records::SecondSampleRefusal(platform_.store, first, second);
    if (refusal.isEmpty()) {
        const records::Appended appended = platform_.store.Append(second);
        if (appended.record) {
            record_ = *appended.record;
            ShowSample(second.sample);
            Form_Load();
            return;
        }
        refusal = appended.error;
    }
    platform_.messageBoxes.Critical(this, refusal, QStringLiteral("第 2 サンプル"));
}

void FrmSub::FGkekka_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEscape || keyAscii == ui::kKeyBackspace) {
        keyAscii = 0;
        reject();  // unloaded as a close would, but the native window is kept for the next run
    }
}
