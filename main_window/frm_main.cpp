#include "main_window/frm_main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <exception>
#include <future>
#include <limits>
#include <utility>

#include "core/entries.h"
#include "core/result_layout.h"
#include "core/sample_draw.h"
#include "faces/japanese_faces.h"
#include "history_window/frm_rireki.h"
#include "ledger/pusher.h"
#include "main_window/frm_help.h"
#include "main_window/static_label.h"
#include "main_window/status_panels.h"
#include "main_window/text_box.h"
#include "main_window/typed_ahead.h"
#include "plan_window/frm_hoshiki.h"
#include "records/record_store.h"
#include "result_window/frm_sub.h"
#include "ui/appearance.h"
#include "ui/flex_grid.h"
#include "ui/key_ascii.h"
#include "ui/shared_values.h"
#include "ui/startup_failure.h"
#include "ui/x11_modal_keys.h"

using ui::Px;

namespace {

const QColor kBackColour(192, 192, 255);
const QString kHelpFile = QStringLiteral("Help.txt");

// Each carriage return is a line break, as the status text is written with them.
const QString kStatusText =
    QStringLiteral("処理中......\r\r処理が終了するまで他の動作は\r\r行わないでください！");
// Label3 grows from its layout's horizontal centre.
const int kStatusTextCentre = Px(3030) + Px(135) / 2;

// From the numeric test on, a step of a run that fails is skipped and the run goes on, so the
// busy state is always left and the result window always opens.
template <typename Step>
void Attempt(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

// "品目 A-100・II・AQL 1.0", "品目 K-5・II・重欠点 0.65、軽欠点 2.5": a plan as the status bar
// names it.
QString PlanLabel(const FrmHoshiki::Choice& choice) {
    QStringList parts;
    if (!choice.lot.item.isEmpty()) parts << QStringLiteral("品目 ") + choice.lot.item;
    parts << choice.plan.level;
    if (!choice.plan.aql.isEmpty()) parts << QStringLiteral("AQL ") + choice.plan.aql;
    QStringList classes;
    for (const records::ClassPlan& each : choice.classes)
        classes << each.name + QLatin1Char(' ') + each.plan.aql;
    if (!classes.isEmpty()) parts << classes.join(QStringLiteral("、"));
    if (choice.plan.IsDouble()) parts << QStringLiteral("2 回抜取");
    return parts.join(QStringLiteral("・"));
}

// A draw of the input window, as the store keeps it.
records::Draw DrawOf(const core::Entries& entries, const std::vector<std::int16_t>& sample) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = entries.lotSize;
    draw.sampleCount = entries.sampleCount;
    draw.sample = sample;
    draw.origin = records::Origin::kInputWindow;
    return draw;
}

QRect Twips(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

}  // namespace

FrmMain::FrmMain(const ui::Platform& platform)
    : platform_(platform), appender_(platform.store.Path()) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Kivomar Ver1.8"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    CreateControls();
    CreateMenus();
    ConnectEvents();
    typedAhead_ = new TypedAhead(this);
    // A station of a shared ledger sends its entries there as it goes.
    if (const auto ledger = ledger::ConfiguredLedger())
        new ledger::Pusher(*ledger, platform_.store.Path(), this);
    // The client area is 6165 x 2865 twips including the status bar, more where the status bar's
    // font needs it; the menu bar comes on top.
    setFixedSize(Px(6165), menuBar()->sizeHint().height() + Px(2625) + StatusBar1->maximumHeight());
    move(Px(585), Px(975));
}

FrmMain::~FrmMain() = default;

void FrmMain::CreateControls() {
    auto* surface = new QWidget(this);
    surface->setFixedSize(Px(6165), Px(2625));
    surface->setAutoFillBackground(true);
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, kBackColour);
    surface->setPalette(palette);
    setCentralWidget(surface);
    setCursor(ui::RainbowPointer());  // the surface shows it; the controls keep their own

    const QFont entryFont = faces::MinchoFont(12, true);
    const QFont buttonFont = faces::GothicFont(9.75, true);
    const auto place = [surface](QWidget* widget, const char* name, const QRect& geometry) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setParent(surface);
        widget->setGeometry(geometry);
    };
    const auto button = [&](const char* name, const QString& caption, const QRect& geometry) {
        auto* command = new QPushButton(caption);
        command->setFont(buttonFont);
        command->setAutoDefault(true);  // Enter presses the focused button, as Space does
        command->setCursor(Qt::ArrowCursor);
        place(command, name, geometry);
        return command;
    };
    const auto textBox = [&](const char* name, const QString& tip, const QString& accessibleName,
                             const QRect& geometry) {
        auto* box = new TextBox;
        box->setFont(entryFont);
        // No limit of length: a cut text could pass as another number than the one entered.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setToolTip(tip);
        box->setAccessibleName(accessibleName);
        place(box, name, geometry);
        return box;
    };
    const auto label = [&](const char* name, const QString& caption, const QRect& geometry) {
        auto* text = new StaticLabel(caption);
        text->setFont(entryFont);
        text->setCursor(Qt::ArrowCursor);
        place(text, name, geometry);
        return text;
    };

    // Creation order as in the layout; it also sets the stacking order.
    PBarSyori = new QProgressBar;
    PBarSyori->setRange(1, 7);
    PBarSyori->setTextVisible(false);
    // The classic bar is one fill. Fusion's paints a gradient and animated stripes with a wide
    // pen, which took longer than the draw, the grid's filling and the busy state's text together.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(PBarSyori);
        PBarSyori->setStyle(classic);
    }
    PBarSyori->setAccessibleName(QStringLiteral("進行状況"));
    PBarSyori->setCursor(Qt::ArrowCursor);
    place(PBarSyori, "PBarSyori", Twips(1095, 1935, 4065, 330));
    PBarSyori->hide();
    CmdClear = button("CmdClear", QStringLiteral("値　ク　リ　ア"), Twips(3915, 1980, 1950, 375));
    CmdRnd = button("CmdRnd", QStringLiteral("乱　数　発　生"), Twips(3915, 1440, 1950, 375));
    CmdRnd->setEnabled(false);
    TxtNukitori = textBox("TxtNukitori", QStringLiteral("1000以下の数字を入力して下さい。"),
                          QStringLiteral("抜き取り数"), Twips(3915, 810, 1905, 375));
    TxtKensa = textBox("TxtKensa", QStringLiteral("32736以下の数字を入力して下さい。"),
                       QStringLiteral("最大数"), Twips(3915, 225, 1905, 375));

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // 240 twips, or taller where the font's line would not fit in the panels.
    StatusBar1->setFixedHeight(std::max(Px(240), StatusPanels::BarHeight(StatusBar1)));
    StatusBar1->setCursor(Qt::ArrowCursor);
    setStatusBar(StatusBar1);

    Label1 =
        label("Label1", QStringLiteral("１．最大数を入力してください"), Twips(315, 315, 3630, 315));
    Label2 = label("Label2", QStringLiteral("２．抜き取り数を入力してください"),
                   Twips(315, 870, 3630, 315));
    Label1->setBuddy(TxtKensa);
    Label2->setBuddy(TxtNukitori);
    Label3 = label("Label3", QString(), Twips(3030, 405, 135, 240));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Label3->hide();

    setTabOrder(TxtKensa, TxtNukitori);
    setTabOrder(TxtNukitori, CmdRnd);
    setTabOrder(CmdRnd, CmdClear);
}

void FrmMain::CreateMenus() {
    // Commands right on the bar, no drop-downs.
    MenuQuit = menuBar()->addAction(QStringLiteral("終了(&Q)"));
    MenuQuit->setObjectName(QStringLiteral("MenuQuit"));
    MenuHelp = menuBar()->addAction(QStringLiteral("ヘルプ(&H)"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    MenuRireki = menuBar()->addAction(QStringLiteral("履歴(&R)"));
    MenuRireki->setObjectName(QStringLiteral("MenuRireki"));
    MenuHoshiki = menuBar()->addAction(QStringLiteral("抜取方式(&P)"));
    MenuHoshiki->setObjectName(QStringLiteral("MenuHoshiki"));
    menuBar()->setCursor(Qt::ArrowCursor);
}

void FrmMain::ConnectEvents() {
    connect(MenuQuit, &QAction::triggered, this, &FrmMain::MenuQuit_Click);
    connect(MenuHelp, &QAction::triggered, this, &FrmMain::MenuHelp_Click);
    connect(MenuRireki, &QAction::triggered, this, &FrmMain::MenuRireki_Click);
    connect(MenuHoshiki, &QAction::triggered, this, &FrmMain::MenuHoshiki_Click);
    connect(TxtKensa, &QLineEdit::textChanged, this, &FrmMain::TxtKensa_Change);
    connect(TxtNukitori, &QLineEdit::textChanged, this, &FrmMain::TxtNukitori_Change);
    connect(TxtKensa, &TextBox::KeyPress, this, &FrmMain::TxtKensa_KeyPress);
    connect(TxtNukitori, &TextBox::KeyPress, this, &FrmMain::TxtNukitori_KeyPress);
    connect(CmdClear, &QPushButton::clicked, this, &FrmMain::CmdClear_Click);
    connect(CmdRnd, &QPushButton::clicked, this, &FrmMain::CmdRnd_Click);
    inputRepaint_.setSingleShot(true);
    inputRepaint_.setInterval(16);
    connect(&inputRepaint_, &QTimer::timeout, this, &FrmMain::InputRepaint_Timer);
}

bool FrmMain::Load() {
    loaded_ = true;
    Form_Load();
    return loaded_;
}

bool FrmMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return QMainWindow::event(event);
}

void FrmMain::Form_Load() {
    try {
        statusPanels_ = new StatusPanels(StatusBar1, platform_.lockStates);

        switch (platform_.instanceGuard.Claim()) {
            case ui::InstanceGuard::Status::kOnlyCopy:
                break;
            case ui::InstanceGuard::Status::kAnotherCopyRunning:
                platform_.messageBoxes.Critical(
                    nullptr, QStringLiteral("既に起動しています。二重起動はできません"));
                loaded_ = false;
                return;
            case ui::InstanceGuard::Status::kFailed:
                ui::ShowInstanceCheckFailure(platform_.messageBoxes, this,
                                             platform_.instanceGuard.ErrorText());
                return;
        }
    } catch (const std::exception& failure) {
        ui::ShowStartupFailure(platform_.messageBoxes, this,
                               QString::fromStdString(failure.what()));
    }
}

void FrmMain::Form_Activate() {
    if (std::exchange(focusWithTheKeys_, false)) return;
    // Back from the sampling-plan window with both fields filled, one more Enter runs the draw.
    if (std::exchange(focusSampleCount_, false)) {
        TxtNukitori->setFocus();
        return;
    }
    TxtKensa->setFocus();
}

void FrmMain::MenuQuit_Click() {
    close();
}

void FrmMain::MenuHelp_Click() {
    const QFileInfo help(QDir::current(), kHelpFile);
    if (help.isFile()) {
        platform_.helpViewer.Open(kHelpFile, [window = QPointer<FrmMain>(this)] {
            if (window) window->ShowHelpHere();
        });
    } else if (help.exists()) {  // a folder, a pipe or a device: there, but no text to show
        platform_.messageBoxes.Critical(
            this,
            QStringLiteral("Help.txt を読み込めません。ヘルプを表示できません！\n（詳細: "
                           "通常のファイルではありません）"),
            QStringLiteral("ヘルプ"));
    } else {
        platform_.messageBoxes.Critical(
            this, QStringLiteral("Help.txt が見つかりません。ヘルプを表示できません！"),
            QStringLiteral("File not Found"));
    }
}

void FrmMain::MenuRireki_Click() {
    FrmRireki history(platform_, this);
    history.exec();
}

void FrmMain::MenuHoshiki_Click() {
    FrmHoshiki helper(TxtKensa->text(), platform_.store.Path(), this);
    if (helper.exec() != QDialog::Accepted || !helper.Chosen()) return;
    const FrmHoshiki::Choice& chosen = *helper.Chosen();
    TxtKensa->setText(chosen.lotSize);
    TxtNukitori->setText(chosen.sampleCount);
    planInFields_ = chosen;
    ShowPlan();
    focusSampleCount_ = true;
    activateWindow();  // where the platform has not handed activation back already
    TxtNukitori->setFocus();
}

// No viewer could show the help: show it here, or say plainly why not.
void FrmMain::ShowHelpHere() {
    QFile file(kHelpFile);
    if (!file.open(QIODevice::ReadOnly)) {
        platform_.messageBoxes.Critical(
            this,
            QStringLiteral("Help.txt を読み込めません。ヘルプを表示できません！\n（詳細: %1）")
                .arg(file.errorString()),
            QStringLiteral("ヘルプ"));
        return;
    }
    auto* help = new FrmHelp(QString::fromUtf8(file.readAll()), this);
    help->show();
}

void FrmMain::TxtKensa_Change() {
    FollowEntries();
}

void FrmMain::TxtNukitori_Change() {
    FollowEntries();
}

void FrmMain::FollowEntries() {
    // A text of blanks counts as text.
    CmdRnd->setEnabled(!TxtKensa->text().isEmpty() && !TxtNukitori->text().isEmpty());
    ShowPlan();
}

void FrmMain::ShowPlan() {
    if (statusPanels_ == nullptr) return;
    if (!planInFields_) {
        statusPanels_->ShowText({});
        return;
    }
    const bool kept = planInFields_->lotSize == TxtKensa->text() &&
                      planInFields_->sampleCount == TxtNukitori->text();
    statusPanels_->ShowText(
        kept ? QStringLiteral("抜取方式：") + PlanLabel(*planInFields_)
             : QStringLiteral("N か n を変えたため、抜取方式（%1）も品目・ロット番号・検査者も"
                              "記録しません")
                   .arg(PlanLabel(*planInFields_)));
}

void FrmMain::TxtKensa_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEnter) {
        keyAscii = 0;
        if (!TxtKensa->text().isEmpty()) TxtNukitori->setFocus();
    }
}

void FrmMain::TxtNukitori_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEnter) {
        // Starts a run even while CmdRnd is disabled; an empty TxtKensa then ends in rejection.
        keyAscii = 0;
        if (!TxtNukitori->text().isEmpty()) CmdRnd_Click();
        return;
    }
    if (keyAscii == ui::kKeyBackspace && TxtNukitori->text().isEmpty()) {
        keyAscii = 0;
        TxtKensa->setFocus();
    }
}

void FrmMain::CmdClear_Click() {
    planInFields_.reset();
    ShowPlan();
    focusSampleCount_ = false;
    EmptyFields();
}

void FrmMain::EmptyFields() {
    TxtKensa->setText(QString());
    TxtNukitori->setText(QString());
    Kensa.Clear();
    Nukitori.Clear();
    CmdRnd->setEnabled(false);
    TxtKensa->setFocus();
}

void FrmMain::CmdRnd_Click() {
    // Keys that arrive in the batch that closes the result window reach this window before the
    // run that opened it has returned: they must not start a run inside it.
    if (running_) return;
    const QScopedValueRollback running(running_, true);
    focusSampleCount_ = false;
    focusWithTheKeys_ = false;
    // The plan goes into the record when the fields still hold what the plan window wrote.
    const std::optional<FrmHoshiki::Choice> plan = std::exchange(planInFields_, std::nullopt);
    const bool fromPlan =
        plan && plan->lotSize == TxtKensa->text() && plan->sampleCount == TxtNukitori->text();

    // A plan's N and n are the plan's: a series' plan may inspect every item of the lot, or more
    // than the 1000 a person may type, which the typed entries' checks would refuse.
    const core::EntryCheck check =
        fromPlan
            ? core::EntryCheck{plan->lotSize.toStdString(), plan->sampleCount.toStdString(),
                               core::Entries{static_cast<std::int16_t>(plan->lotSize.toInt()),
                                             static_cast<std::int16_t>(plan->sampleCount.toInt())}}
            : core::CheckEntries(TxtKensa->text().toStdString(), TxtNukitori->text().toStdString());
    Kensa.SetText(QString::fromStdString(check.narrowedLotSize));
    Nukitori.SetText(QString::fromStdString(check.narrowedSampleCount));
    if (const auto* rejection = std::get_if<core::Rejection>(&check.outcome)) {
        const core::RejectionBox box = core::BoxOf(*rejection);
        platform_.messageBoxes.Critical(this,
                                        QString::fromUtf8(box.message.data(), box.message.size()),
                                        QString::fromUtf8(box.title.data(), box.title.size()));
        CmdClear_Click();
        return;
    }
    const core::Entries entries = std::get<core::Entries>(check.outcome);

    Attempt([&] {
        Kensa.SetNumber(entries.lotSize);
        Nukitori.SetNumber(entries.sampleCount);
    });
    Attempt([&] { EnterBusyState(); });
    std::vector<std::int16_t> sample;
    Attempt([&] {
        sample = core::PlannedSample(entries.lotSize, entries.sampleCount,
                                     [this] { AdvanceProgress(PBarSyori->value() + 1); });
    });
    // Committed on the appender's thread once the result window has painted, so as not to
    // compete with it; the result window takes it once committed, or when something needs it
    // first. A draw the store cannot take is still shown.
    records::DrawRecord record;
    Attempt([&] {
        record.draw = DrawOf(entries, sample);
        if (fromPlan) {
            record.draw.plan = plan->plan;
            record.draw.lot = plan->lot;
            record.draw.resubmitted = plan->resubmitted;
            // A class whose plan needs fewer items is judged on a uniform part of the sample.
            record.draw.classes = plan->classes;
            for (records::ClassPlan& each : record.draw.classes) {
                if (each.sampleSize < std::ssize(sample))
                    each.items = core::SubSample(sample, each.sampleSize);
            }
        }
    });
    Attempt([&] {
        FrmSub& frmSub = LoadedFrmSub();
        frmSub.ShowSample(sample);
    });
    Attempt([&] { AdvanceProgress(7); });
    Attempt([&] { LeaveBusyState(); });
    Attempt([&] {
        FrmSub& frmSub = LoadedFrmSub();
        frmSub.AwaitRecord([this, draw = record.draw] { return appender_.Append(draw); },
                           [this](QWidget* parent, const records::Appended& appended) {
                               TellOfTheRecord(parent, appended);
                           });
        frmSub.SetRecord(std::move(record));
        // What was typed during the run is read now, while this window is not yet blocked; what
        // X still sends it once blocked is sent again to the result window.
        QCoreApplication::processEvents();
        frmSub.TypeAhead([this] { return typedAhead_->Stop(); });
        const auto keysForTheResultWindow = ui::X11KeysForTheModalWindow();
        frmSub.exec();
    });
    typedAhead_->Stop();                       // where it closed before it took input
    centralWidget()->setUpdatesEnabled(true);  // where it closed before it painted
    frmSubLoaded_ = false;  // unloaded: kept hidden, and the next run loads it again
    // Window managers hand activation back to the owner of a closed dialog, but not every
    // platform does; asking again is harmless where it already happened. A result window closed
    // before it was ever activated leaves this window active all along, without the Activate
    // that puts the focus back in the fields.
    activateWindow();
    if (isActiveWindow()) Form_Activate();
}

FrmSub& FrmMain::LoadedFrmSub() {
    if (!frmSub_) {
        frmSub_ = std::make_unique<FrmSub>(platform_, this);
        connect(frmSub_.get(), &FrmSub::Painted, this, &FrmMain::FrmSub_Painted);
        connect(frmSub_.get(), &FrmSub::Unloaded, this, &FrmMain::FrmSub_Unload);
        connect(frmSub_.get(), &FrmSub::KeysPassedOn, this, &FrmMain::FrmSub_KeysPassedOn);
    } else if (!frmSubLoaded_) {
        frmSub_->Load();
    }
    frmSubLoaded_ = true;
    return *frmSub_;
}

// The result window closed: the fields are emptied for the next lot.
void FrmMain::FrmSub_Unload() {
    // The focus goes where the Activate that follows puts it: keys typed after the close go there
    // at once.
    EmptyFields();
}

// Keys typed after the result window closed were put where the Activate that follows puts the
// focus, and may have moved it on (an Enter): that Activate leaves it where they left it.
void FrmMain::FrmSub_KeysPassedOn() {
    focusWithTheKeys_ = true;
}

// A frame later: the display takes the result window's pixels first, not after this window's.
void FrmMain::FrmSub_Painted() {
    inputRepaint_.start();
}

void FrmMain::InputRepaint_Timer() {
    centralWidget()->setUpdatesEnabled(true);
}

void FrmMain::TellOfTheRecord(QWidget* parent, const records::Appended& appended) {
    if (!appended.movedAside.isEmpty()) {
        platform_.messageBoxes.Critical(
            parent,
            QStringLiteral(
                "記録ファイルが壊れていたため、\n%1\nに移して新しい記録ファイルを始めまし"
                "た。この抽出は新しい記録ファイルに記録しました。")
                .arg(appended.movedAside),
            QStringLiteral("記録ファイル"));
    }
    if (!appended.record) {
        platform_.messageBoxes.Critical(
            parent,
            QStringLiteral(
                "この抽出は記録されませんでした。\n%1\n\n番号はこの画面（結果表示）で確認・"
                "印刷・保存できます。")
                .arg(appended.error),
            QStringLiteral("記録エラー"));
    }
    if (!appended.notice.isEmpty()) {
        platform_.messageBoxes.Critical(parent, appended.notice, QStringLiteral("記録ファイル"));
    }
}

void FrmMain::EnterBusyState() {
    typedAhead_->Start();
    inputRepaint_.stop();  // of the run before
    // Painted as a whole once the run has lasted a frame (AdvanceProgress): the run keeps the
    // thread, and a run that is over sooner would only flash it before the result window. Until
    // then the window is not even marked for painting, which would send it to the display again.
    centralWidget()->setUpdatesEnabled(false);
    centralWidget()->setCursor(Qt::WaitCursor);
    for (QWidget* control : InputControls()) control->hide();
    PBarSyori->setValue(1);
    PBarSyori->show();
    Label3->setText(QString(kStatusText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    Label3->adjustSize();
    Label3->move(kStatusTextCentre - Label3->width() / 2, Label3->y());
    Label3->show();
    busyPainted_ = false;
    progressPainted_.start();
    AdvanceProgress(2);
}

std::array<QWidget*, 6> FrmMain::InputControls() const {
    return {Label1, Label2, TxtKensa, TxtNukitori, CmdRnd, CmdClear};
}

// setValue paints the bar at once; at most once a frame, so that a quick draw is not slowed by
// its own progress while a slow one still shows each step, the first time with the whole busy
// state. A step not painted at once is painted with the next event.
void FrmMain::AdvanceProgress(int value) {
    constexpr qint64 kFrameMilliseconds = 16;
    const bool paintNow =
        progressPainted_.isValid() && progressPainted_.elapsed() >= kFrameMilliseconds;
    if (!paintNow) PBarSyori->setUpdatesEnabled(false);
    PBarSyori->setValue(value);
    if (!paintNow) {
        PBarSyori->setUpdatesEnabled(true);
        return;
    }
    if (!std::exchange(busyPainted_, true)) {
        centralWidget()->setUpdatesEnabled(true);
        centralWidget()->repaint();
    }
    progressPainted_.restart();
}

void FrmMain::LeaveBusyState() {
    // Painted again once the result window has painted: what the user waits for comes first.
    centralWidget()->setUpdatesEnabled(false);
    Label3->clear();
    Label3->hide();
    for (QWidget* control : InputControls()) control->show();
    PBarSyori->hide();
    centralWidget()->unsetCursor();  // back to the window's own pointer
}
