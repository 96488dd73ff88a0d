#include "main_window/status_panels.h"

#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "ui/platform.h"

namespace {

const QString kUnknown = QStringLiteral(" 不明");
const QString kUnknownTip = QStringLiteral("この環境ではキーの状態を取得できません");

void ShapePanel(QLabel* panel) {
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
}

QLabel* AddPanel(QStatusBar* bar, const QString& name, const QString& accessibleName,
                 const QStringList& possibleTexts, int stretch = 0) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setAccessibleName(accessibleName);
    ShapePanel(panel);
    panel->setCursor(Qt::ArrowCursor);
    int widest = 0;
    for (const QString& text : possibleTexts) {
        widest = std::max(widest, panel->fontMetrics().horizontalAdvance(text));
    }
    if (widest > 0) panel->setFixedWidth(widest + 2 * panel->frameWidth() + 8);
    bar->addWidget(panel, stretch);
    return panel;
}

void ShowLock(QLabel* panel, const QString& name, std::optional<bool> on) {
    // Off reads greyed out, as on a keyboard whose lamp is dark.
    panel->setText(on ? name : name + kUnknown);
    panel->setEnabled(on.value_or(true));
    panel->setToolTip(on ? QString() : kUnknownTip);
}

}  // namespace

StatusPanels::StatusPanels(QStatusBar* bar, ui::LockStates& lockStates)
    : QObject(bar),
      lockStates_(lockStates),
      date_(AddPanel(bar, QStringLiteral("DatePanel"), QStringLiteral("日付"),
                     {QStringLiteral("0000/00/00")})),
      time_(AddPanel(bar, QStringLiteral("TimePanel"), QStringLiteral("時刻"),
                     {QStringLiteral("00:00")})),
      capsLock_(AddPanel(bar, QStringLiteral("CapsLockPanel"), QStringLiteral("Caps Lock"),
                         {QStringLiteral("CAPS") + kUnknown})),
      numLock_(AddPanel(bar, QStringLiteral("NumLockPanel"), QStringLiteral("Num Lock"),
                        {QStringLiteral("NUM") + kUnknown})),
      text_(nullptr),
      timer_(new QTimer(this)) {
    text_ = AddPanel(bar, QStringLiteral("TextPanel"), QStringLiteral("ステータス"), {}, 1);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text_->setMinimumWidth(0);
    connect(timer_, &QTimer::timeout, this, &StatusPanels::Refresh);
    if (lockStates.Watch([this] { Refresh(); })) {
        clockOnly_ = true;
        timer_->setSingleShot(true);  // to the next minute, then again: the clock shows minutes
    } else {
        timer_->start(250);  // lock keys send no event to an unfocused window: look often
    }
    Refresh();
}

void StatusPanels::ShowText(const QString& text) {
    const int room = std::max(0, text_->contentsRect().width() - 4);
    text_->setText(text_->fontMetrics().elidedText(text, Qt::ElideRight, room));
    text_->setToolTip(text);
}

StatusPanels::~StatusPanels() {
    lockStates_.Watch({});  // the platform outlives the window
}

int StatusPanels::BarHeight(const QStatusBar* bar) {
    // A bar of the same font with one panel, laid out by QStatusBar itself.
    QStatusBar probe;
    probe.setFont(bar->font());
    probe.setSizeGripEnabled(false);
    auto* panel = new QLabel(QStringLiteral("0000/00/00 CAPS"));
    ShapePanel(panel);
    probe.addWidget(panel);
    return probe.sizeHint().height();
}

void StatusPanels::Refresh() {
    const QDateTime now = QDateTime::currentDateTime();
    if (clockOnly_) timer_->start(60'000 - now.time().second() * 1000 - now.time().msec() + 20);
    date_->setText(now.toString(QStringLiteral("yyyy/MM/dd")));
    time_->setText(now.toString(QStringLiteral("H:mm")));
    ShowLock(capsLock_, QStringLiteral("CAPS"), lockStates_.CapsLock());
    ShowLock(numLock_, QStringLiteral("NUM"), lockStates_.NumLock());
}
