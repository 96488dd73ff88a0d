#include "plan_window/frm_hoshiki.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <utility>

#include "core/entries.h"
#include "core/verdict.h"
#include "decision_window/frm_handan.h"
#include "faces/japanese_faces.h"
#include "faces/phrase_lines.h"
#include "ledger/ledger.h"
#include "oc_chart/oc_chart_view.h"
#include "records/record_store.h"
#include "ui/appearance.h"
#include "ui/lot_fields.h"
#include "ui/user_settings.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kWindowWidth = 520;
constexpr int kStopped = -1;  // CboKibishisa's data for a stopped series

constexpr std::array kSeverities{core::Severity::kNormal, core::Severity::kTightened,
                                 core::Severity::kReduced};

}  // namespace

FrmHoshiki::FrmHoshiki(const QString& lotSizeText, QString storePath, QWidget* parent)
    : QDialog(parent),
      storePath_(std::move(storePath)),
      seriesRead_(new QFutureWatcher<SeriesRead>(this)),
      seriesSettling_(new QTimer(this)) {
    setObjectName(QStringLiteral("FrmHoshiki"));
    setWindowTitle(QStringLiteral("抜取方式（JIS Z 9015-1）"));
    ui::PrepareModal(*this);
    setFont(faces::GothicFont(10, false));
    CreateControls();
    ConnectEvents();
    Form_Load(lotSizeText);
}

void FrmHoshiki::CreateControls() {
    const auto named = [](QWidget* widget, const char* name, const QString& accessibleName) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setAccessibleName(accessibleName);
    };
    auto* form = new QFormLayout;
    const ui::LotFields lot = ui::AddLotFields(this, form);
    TxtHinmoku = lot.item;
    TxtRottoBango = lot.lot;
    TxtKensasha = lot.inspector;
    TxtRotto = new QLineEdit(this);
    named(TxtRotto, "TxtRotto", QStringLiteral("ロットの大きさ"));
    CboSuijun = new QComboBox(this);
    named(CboSuijun, "CboSuijun", QStringLiteral("検査水準"));
    for (const char* level : {"I", "II", "III"}) {
        CboSuijun->addItem(QStringLiteral("通常検査水準 ") + QLatin1String(level),
                           QLatin1String(level));
    }
    for (const char* level : {"S-1", "S-2", "S-3", "S-4"}) {
        CboSuijun->addItem(QStringLiteral("特別検査水準 ") + QLatin1String(level),
                           QLatin1String(level));
    }
    CboAql = new QComboBox(this);
    named(CboAql, "CboAql", QStringLiteral("AQL"));
    CboAql->addItem(QStringLiteral("指定なし"));
    for (int column = 0; column < core::kAqlColumns; ++column) {
        CboAql->addItem(Text(core::AqlText(column)), column);
    }
    CboShakudo = new QComboBox(this);
    named(CboShakudo, "CboShakudo", QStringLiteral("品質の表し方"));
    for (const core::Measure measure : core::kMeasures) {
        CboShakudo->addItem(Text(core::MeasureLabel(measure)), static_cast<int>(measure));
    }
    CboKibishisa = new QComboBox(this);
    named(CboKibishisa, "CboKibishisa", QStringLiteral("検査の厳しさ"));
    for (const core::Severity severity : kSeverities) {
        CboKibishisa->addItem(records::SeverityLabel(severity), static_cast<int>(severity));
    }
    ChkNikai = new QCheckBox(QStringLiteral("2 回抜取方式(&W)"), this);
    named(ChkNikai, "ChkNikai", QStringLiteral("2 回抜取方式"));
    ChkSaiteishutsu = new QCheckBox(QStringLiteral("再提出ロット（切替えに数えない）(&R)"), this);
    named(ChkSaiteishutsu, "ChkSaiteishutsu", QStringLiteral("再提出ロット"));
    LabelJoutai = new QLabel(this);
    LabelJoutai->setObjectName(QStringLiteral("LabelJoutai"));
    LabelJoutai->setWordWrap(true);
    LabelKubun = new QLabel(this);
    LabelKubun->setObjectName(QStringLiteral("LabelKubun"));
    LabelKubun->setWordWrap(true);
    const auto value = [&](const char* name, const QString& accessibleName) {
        auto* label = new QLabel(this);
        named(label, name, accessibleName);
        return label;
    };
    LabelMoji = value("LabelMoji", QStringLiteral("サンプル文字"));
    LabelOokisa = value("LabelOokisa", QStringLiteral("サンプルの大きさ"));
    LabelAc = value("LabelAc", QStringLiteral("合格判定個数 Ac"));
    LabelRe = value("LabelRe", QStringLiteral("不合格判定個数 Re"));
    LabelKotae = new QLabel(this);
    LabelKotae->setObjectName(QStringLiteral("LabelKotae"));
    LabelKotae->setWordWrap(true);
    LabelKotae->setFont(faces::GothicFont(10.5, true));
    LabelRiyuu = ui::AlarmLabel(this, "LabelRiyuu");
    LabelOc = new QLabel(this);
    LabelOc->setObjectName(QStringLiteral("LabelOc"));
    LabelOc->setWordWrap(true);
    TabKyokusen = new QTabWidget(this);
    TabKyokusen->setObjectName(QStringLiteral("TabKyokusen"));
    TabKyokusen->setMinimumHeight(280);
    OcChartView** charts[] = {&ChartOc, &ChartAoq, &ChartAti};
    const char* const pages[] = {"OC 曲線", "AOQ 曲線", "ATI 曲線"};
    for (std::size_t i = 0; i < std::size(charts); ++i) {
        *charts[i] = LoadOcChart(TabKyokusen);
        if (!*charts[i]) continue;
        (*charts[i])->setAccessibleName(QString::fromUtf8(pages[i]));
        TabKyokusen->addTab(*charts[i], QString::fromUtf8(pages[i]));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    CmdTsukau =
        buttons->addButton(QStringLiteral("この抜き取り数を使う"), QDialogButtonBox::AcceptRole);
    CmdTsukau->setObjectName(QStringLiteral("CmdTsukau"));
    CmdTsukau->setDefault(true);
    CmdHandan =
        buttons->addButton(QStringLiteral("判断を記録...(&D)"), QDialogButtonBox::ActionRole);
    CmdHandan->setObjectName(QStringLiteral("CmdHandan"));
    CmdHandan->setAutoDefault(false);
    CmdKitsui =
        buttons->addButton(QStringLiteral("きつい検査を指定...(&K)"), QDialogButtonBox::ActionRole);
    CmdKitsui->setObjectName(QStringLiteral("CmdKitsui"));
    CmdKitsui->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    form->addRow(QStringLiteral("ロットの大きさ(&L)"), TxtRotto);
    form->addRow(QStringLiteral("検査水準(&V)"), CboSuijun);
    form->addRow(QStringLiteral("AQL（%）(&A)"), CboAql);
    form->addRow(QStringLiteral("品質の表し方(&M)"), CboShakudo);
    form->addRow(QStringLiteral("検査の厳しさ(&S)"), CboKibishisa);
    form->addRow(QString(), ChkSaiteishutsu);
    form->addRow(QStringLiteral("方式"), ChkNikai);
    form->addRow(QStringLiteral("サンプル文字"), LabelMoji);
    form->addRow(QStringLiteral("サンプルの大きさ"), LabelOokisa);
    form->addRow(QStringLiteral("合格判定個数 Ac"), LabelAc);
    form->addRow(QStringLiteral("不合格判定個数 Re"), LabelRe);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LabelJoutai);
    layout->addWidget(LabelKubun);
    layout->addWidget(LabelKotae);
    layout->addWidget(LabelRiyuu);
    if (ChartOc) {
        layout->addWidget(TabKyokusen);
    } else {
        TabKyokusen->hide();
    }
    layout->addWidget(LabelOc);
    layout->addWidget(buttons);
    setFixedWidth(kWindowWidth);
}

void FrmHoshiki::ConnectEvents() {
    connect(TxtRotto, &QLineEdit::textChanged, this, &FrmHoshiki::TxtRotto_Change);
    connect(CboSuijun, &QComboBox::currentIndexChanged, this, &FrmHoshiki::CboSuijun_Click);
    connect(CboAql, &QComboBox::currentIndexChanged, this, &FrmHoshiki::CboAql_Click);
    connect(CboShakudo, &QComboBox::currentIndexChanged, this, &FrmHoshiki::CboShakudo_Click);
    connect(ChkNikai, &QCheckBox::toggled, this, &FrmHoshiki::ChkNikai_Click);
    connect(CboKibishisa, &QComboBox::currentIndexChanged, this, &FrmHoshiki::CboKibishisa_Click);
    connect(TxtHinmoku, &QLineEdit::textChanged, this, &FrmHoshiki::TxtHinmoku_Change);
    connect(CmdHandan, &QPushButton::clicked, this, &FrmHoshiki::CmdHandan_Click);
    connect(CmdKitsui, &QPushButton::clicked, this, &FrmHoshiki::CmdKitsui_Click);
    connect(seriesRead_, &QFutureWatcher<SeriesRead>::finished, this,
            &FrmHoshiki::SeriesRead_Finished);
    // A series is read once typing its 品目 pauses, not for every key.
    seriesSettling_->setSingleShot(true);
    seriesSettling_->setInterval(250);
    connect(seriesSettling_, &QTimer::timeout, this, &FrmHoshiki::StartSeriesRead);
    connect(CmdTsukau, &QPushButton::clicked, this, &FrmHoshiki::CmdTsukau_Click);
}

void FrmHoshiki::Form_Load(const QString& lotSizeText) {
    if (const auto lot = core::LotSizeOf(lotSizeText.toStdString())) {
        TxtRotto->setText(QString::number(*lot));
    }
    // The same product and inspector usually go on to the next lot, by the same plan; its number
    // never does.
    const std::unique_ptr<QSettings> settings = ui::UserSettings();
    const int level = CboSuijun->findData(settings->value(QStringLiteral("lot/level")));
    CboSuijun->setCurrentIndex(level >= 0 ? level : 1);  // else level II, the usual choice
    CboAql->setCurrentIndex(
        std::max(0, CboAql->findText(settings->value(QStringLiteral("lot/aql")).toString())));
    ChkNikai->setChecked(settings->value(QStringLiteral("lot/double")).toBool());
    TxtHinmoku->setText(settings->value(QStringLiteral("lot/item")).toString());
    TxtKensasha->setText(settings->value(QStringLiteral("lot/inspector")).toString());
    // The items of the item master, offered as the 品目 is typed.
    QStringList codes;
    for (const records::ItemRecord& each :
         records::RecordStore(storePath_).Items().value_or(std::vector<records::ItemRecord>{})) {
        codes << each.item.code;
    }
    auto* completer = new QCompleter(codes, TxtHinmoku);
    completer->setFilterMode(Qt::MatchContains);
    TxtHinmoku->setCompleter(completer);
    TxtRotto->setFocus();
    FollowSeries(false);
}

void FrmHoshiki::TxtRotto_Change() {
    Answer();
}

void FrmHoshiki::CboSuijun_Click() {
    FollowSeries(false);
}

void FrmHoshiki::CboAql_Click() {
    FollowSeries(false);
}

void FrmHoshiki::CboShakudo_Click() {
    Answer();
}

void FrmHoshiki::ChkNikai_Click() {
    Answer();
}

void FrmHoshiki::CboKibishisa_Click() {
    Answer();
}

void FrmHoshiki::TxtHinmoku_Change() {
    // Another 品目 is no longer the item defined: its choices are the user's again.
    if (item_ && item_->code !=
                     QString::fromStdString(core::TrimmedText(TxtHinmoku->text().toStdString()))) {
        item_.reset();
        ShowItem();
    }
    FollowSeries(true);
}

void FrmHoshiki::CmdHandan_Click() {
    const records::Series* series = LotSeries();
    const std::optional<core::Decision> open =
        series ? core::OpenDecision(series->status) : std::nullopt;
    if (open) Decide(*open);
}

void FrmHoshiki::CmdKitsui_Click() {
    Decide(core::Decision::kTighten);
}

void FrmHoshiki::Decide(core::Decision decision) {
    const records::Series* series = LotSeries();
    if (!series || core::DecisionRefusal(series->status, decision)) return;
    FrmHandan window(storePath_, seriesKeys_.front(), series->status, seriesShared_, decision,
                     this);
    if (window.exec() != QDialog::Accepted) return;
    asked_.reset();  // read again, with the decision
    FollowSeries(false);
}

const records::Series* FrmHoshiki::LotSeries() const {
    const bool ofClasses = item_ && !records::OfOneAql(*item_);
    if (!series_ || seriesKeys_.size() != 1 || ofClasses) return nullptr;
    return &series_->front();
}

void FrmHoshiki::FollowSeries(bool typed) {
    std::optional<SeriesAsk> ask;
    const QString item =
        QString::fromStdString(core::TrimmedText(TxtHinmoku->text().toStdString()));
    if (!item.isEmpty()) {
        ask = SeriesAsk{item, CboSuijun->currentData().toString(),
                        CboAql->currentIndex() > 0 ? CboAql->currentText() : QString()};
    }
    if (ask != asked_) {
        asked_ = ask;
        series_.reset();
        seriesKeys_.clear();
        useWhenRead_ = false;
        LabelJoutai->clear();
        seriesSettling_->stop();
        if (ask) {
            LabelJoutai->setText(
                QStringLiteral("品目 %1 の定義と切替えの状態を読んでいます…").arg(ask->item));
            if (typed) {
                seriesSettling_->start();
            } else {
                StartSeriesRead();
            }
        }
        ChooseSeverity();
    }
    Answer();
}

void FrmHoshiki::StartSeriesRead() {
    if (!asked_) return;
    // Read apart from the window: a shared ledger may be slow to answer, or down.
    seriesRead_->setFuture(QtConcurrent::run([path = storePath_, ask = *asked_] {
        SeriesRead answer{ask, std::nullopt, {}, {}, {}, false};
        const records::RecordStore store(path);
        const auto found = ledger::SharedItem(ask.item, store, answer.notice);
        if (found && *found) answer.item = (*found)->item;
        if (!found) answer.notice = found.error();
        // A defined item's series are of its own level and AQL, or of each of its classes.
        if (const auto& item = answer.item; item && records::OfOneAql(*item)) {
            answer.keys.push_back({ask.item, item->level, item->classes.front().aql});
        } else if (item) {
            for (const records::ItemClass& each : item->classes)
                answer.keys.push_back({ask.item, item->level, each.aql, each.name});
        } else if (!ask.aql.isEmpty()) {
            answer.keys.push_back({ask.item, ask.level, ask.aql});
        }
        for (const records::SeriesKey& key : answer.keys) {
            QString notice;
            records::Fallible<records::Series> series = ledger::SharedSeries(key, store, notice);
            if (!notice.isEmpty()) answer.notice = notice;
            if (!series) answer.notice = series.error();
            answer.series.push_back(series ? *std::move(series) : records::Series{});
        }
        answer.shared = ledger::ConfiguredLedger() && answer.notice.isEmpty();
        return answer;
    }));
}

void FrmHoshiki::SeriesRead_Finished() {
    SeriesRead read = seriesRead_->result();
    if (read.ask != asked_) return;  // the window has gone on to another 品目 or series
    item_ = std::move(read.item);
    ShowItem();
    // Read, with or without a history; one that could not be read holds nothing back here,
    // where the store still refuses a draw of a stopped series.
    seriesKeys_ = std::move(read.keys);
    series_ = std::move(read.series);
    seriesShared_ = read.shared;
    QStringList lines;
    if (item_) {
        QString line = QStringLiteral("品目マスター：%1").arg(item_->code);
        if (!item_->name.isEmpty()) line += QLatin1Char(' ') + item_->name;
        if (!item_->drawing.isEmpty()) {
            line += QStringLiteral("（図面 %1%2）")
                        .arg(item_->drawing, item_->revision.isEmpty()
                                                 ? QString()
                                                 : QStringLiteral(" 改訂 ") + item_->revision);
        }
        lines << line;
    }
    for (std::size_t i = 0; i < seriesKeys_.size(); ++i) {
        const records::Series& series = (*series_)[i];
        if (!series.entries.empty())
            lines << records::StatusSentence(seriesKeys_[i], series.status);
        lines << records::SetAsideSentences(series);
    }
    if (!read.notice.isEmpty()) lines << read.notice;
    LabelJoutai->setText(lines.join(QLatin1Char('\n')));
    ChooseSeverity();
    Answer();
    if (std::exchange(useWhenRead_, false)) CmdTsukau_Click();
}

void FrmHoshiki::ShowItem() {
    const bool defined = item_.has_value();
    for (QWidget* choice : {static_cast<QWidget*>(CboSuijun), static_cast<QWidget*>(CboAql),
                            static_cast<QWidget*>(ChkNikai)}) {
        choice->setEnabled(!defined);
    }
    if (!defined) return;
    const QSignalBlocker level(CboSuijun);
    const QSignalBlocker aql(CboAql);
    const QSignalBlocker twice(ChkNikai);
    CboSuijun->setCurrentIndex(CboSuijun->findData(item_->level));
    const bool one = records::OfOneAql(*item_);
    CboAql->setCurrentIndex(one ? CboAql->findText(item_->classes.front().aql) : 0);
    ChkNikai->setChecked(one && item_->doubleSampling);
    // What the window now asks is what was read.
    asked_->level = CboSuijun->currentData().toString();
    asked_->aql = one ? CboAql->currentText() : QString();
}

void FrmHoshiki::ChooseSeverity() {
    const records::Series* series = LotSeries();
    const std::optional<core::Severity> severity =
        series && !series->entries.empty() ? core::SeverityOf(series->status.state) : std::nullopt;
    // The severity the rules give; without a series, normal, where a series starts. A lot of a
    // series is inspected as the series stands: only a single lot's severity may be chosen.
    CboKibishisa->setEnabled(!asked_ || (seriesKeys_.empty() && series_));
    const QSignalBlocker quiet(CboKibishisa);
    // A stopped series has no severity: the box shows the stop.
    const int stop = CboKibishisa->findData(kStopped);
    const bool stopped = series && series->status.state == core::SchemeState::kDiscontinued;
    if (stopped && stop < 0) CboKibishisa->addItem(QStringLiteral("検査停止"), kStopped);
    if (!stopped && stop >= 0) CboKibishisa->removeItem(stop);
    CboKibishisa->setCurrentIndex(CboKibishisa->findData(
        stopped ? kStopped : static_cast<int>(severity.value_or(core::Severity::kNormal))));
}

void FrmHoshiki::CmdTsukau_Click() {
    if (!usable_) return;
    const std::optional<records::Lot> lot = LotTexts();
    if (!lot) return;
    // The plan follows the item and its series: taken once they have been read, as they stand.
    useWhenRead_ = asked_ && !series_;
    if (useWhenRead_) {
        LabelRiyuu->setText(QStringLiteral("切替えの状態を読んでから、この抜き取り数を使います。"));
        return;
    }
    chosen_ = usable_;
    chosen_->lot = *lot;
    chosen_->resubmitted = ChkSaiteishutsu->isChecked();
    const std::unique_ptr<QSettings> settings = ui::UserSettings();
    settings->setValue(QStringLiteral("lot/item"), lot->item);
    settings->setValue(QStringLiteral("lot/inspector"), lot->inspector);
    settings->setValue(QStringLiteral("lot/level"), CboSuijun->currentData());
    settings->setValue(QStringLiteral("lot/aql"),
                       CboAql->currentIndex() > 0 ? CboAql->currentText() : QString());
    settings->setValue(QStringLiteral("lot/double"), ChkNikai->isChecked());
    accept();
}

std::optional<records::Lot> FrmHoshiki::LotTexts() {
    records::Lot lot;
    for (auto [field, name, kept] : {std::tuple{TxtHinmoku, "品目", &lot.item},
                                     std::tuple{TxtRottoBango, "ロット番号", &lot.lot},
                                     std::tuple{TxtKensasha, "検査者", &lot.inspector}}) {
        const std::optional<QString> text = ui::KeptText(field, name, LabelRiyuu);
        if (!text) return std::nullopt;
        *kept = *text;
    }
    return lot;
}

void FrmHoshiki::Answer() {
    usable_.reset();
    for (QLabel* value : {LabelMoji, LabelOokisa, LabelAc, LabelRe, LabelOc, LabelKubun})
        value->clear();
    LabelKubun->setVisible(false);
    TabKyokusen->setVisible(false);
    LabelRiyuu->clear();
    CmdTsukau->setEnabled(false);
    const records::Series* series = LotSeries();
    CmdHandan->setEnabled(series && !series->entries.empty() &&
                          core::OpenDecision(series->status).has_value());
    // A series may be started on tightened inspection, or tightened at any time.
    CmdKitsui->setEnabled(series &&
                          !core::DecisionRefusal(series->status, core::Decision::kTighten));
    const std::optional<std::uint64_t> lot = core::LotSizeOf(TxtRotto->text().toStdString());
    if (!lot) {
        LabelKotae->setText(QStringLiteral("ロットの大きさに 2 以上の数字を入力してください。"));
        return;
    }
    if (CboKibishisa->currentData().toInt() == kStopped) {
        LabelKotae->setText(QStringLiteral("検査停止中：再開の判断を記録するまで抜き取れません。"));
        LabelRiyuu->setText(
            QStringLiteral("検査停止中のため抜き取れません。再開の判断を記録してください。"));
        return;
    }
    const QString levelText = CboSuijun->currentData().toString();
    const auto level = *core::LevelOf(levelText.toStdString());
    const std::optional<int> aql = CboAql->currentIndex() > 0
                                       ? std::optional<int>(CboAql->currentData().toInt())
                                       : std::nullopt;
    const auto severity = static_cast<core::Severity>(CboKibishisa->currentData().toInt());
    const auto measure = static_cast<core::Measure>(CboShakudo->currentData().toInt());
    const auto answer = core::PlanFor(*lot, level, aql, severity);
    // A lot beyond the largest whole number is held there; said in words, not as that number.
    const bool beyondCounting = *lot == std::numeric_limits<std::uint64_t>::max();
    const QString lotText = beyondCounting ? QStringLiteral("ロット（数えきれないほど大きな数）")
                                           : QStringLiteral("ロット %1 個").arg(*lot);
    // Each phrase ends in its punctuation, where a line may break.
    QStringList phrases{lotText + QStringLiteral("、"),
                        QStringLiteral("検査水準 %1").arg(levelText)};
    if (aql) {
        phrases.last() += QStringLiteral("、");
        phrases << QStringLiteral("AQL %1").arg(Text(core::AqlText(*aql)));
    }
    phrases.last() += QStringLiteral(" → ");
    const auto say = [&] {
        const QMargins margins = layout()->contentsMargins();
        LabelKotae->setText(faces::BetweenPhrases(phrases, QFontMetricsF(LabelKotae->font()),
                                                  kWindowWidth - margins.left() - margins.right()));
    };
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        LabelMoji->setText(QString(QLatin1Char(none->codeLetter)));
        phrases << QString::fromStdString(none->reason);
        say();
        return;
    }
    if (item_ && !records::OfOneAql(*item_)) {
        AnswerClasses(*lot, level, phrases);
        say();
        return;
    }
    if (aql && !core::ColumnServes(*aql, measure)) {
        phrases << QStringLiteral(
                       "AQL %1 は 100 アイテム当たり不適合数の欄です（品質の表し方を"
                       "選んでください）")
                       .arg(Text(core::AqlText(*aql)));
        say();
        return;
    }
    const auto& plan = std::get<core::SamplingPlan>(answer);
    if (aql && ChkNikai->isChecked()) {
        const auto twice = core::DoublePlanFor(*lot, level, *aql, severity);
        if (const auto* none = std::get_if<core::NoPlan>(&twice)) {
            phrases << QString::fromStdString(none->reason);
            say();
            return;
        }
        const auto* doublePlan = std::get_if<core::DoublePlan>(&twice);
        if (doublePlan && !doublePlan->fullInspection) {
            AnswerDouble(*lot, *doublePlan, plan, measure, phrases);
            say();
            return;
        }
        phrases << (doublePlan ? QStringLiteral("（2 回抜取方式の 2 つのサンプルがロットの大きさ"
                                                "に達するため、1 回抜取方式）")
                               : QStringLiteral("（2 回抜取表のこの欄は「*」: 1 回抜取方式）"));
    }
    const QString letter = QString(QLatin1Char(plan.letterUsed));
    ShowLetters(plan.codeLetter, plan.letterUsed);
    LabelOokisa->setText(QStringLiteral("%1 個").arg(plan.sampleSize));
    phrases << QStringLiteral("サンプル文字 %1").arg(letter);
    if (plan.letterUsed != plan.codeLetter) {
        phrases << QStringLiteral("（表の矢印により %1 から %2 へ）")
                       .arg(QLatin1Char(plan.codeLetter))
                       .arg(letter);
    }
    phrases.last() += QStringLiteral("、");
    if (plan.fullInspection) {
        phrases << QStringLiteral("サンプルの大きさ %1 個がロット以上なので全数検査")
                       .arg(plan.sampleSize);
    } else {
        phrases << QStringLiteral("%1 個を抜き取り").arg(plan.sampleSize);
        if (plan.acceptance && plan.rejection) {
            phrases.last() += QStringLiteral("、");
            const QString counted = measure == core::Measure::kNonconformities
                                        ? QStringLiteral("不適合 %1 個まで合格")
                                        : QStringLiteral("不良 %1 個まで合格");
            phrases << counted.arg(*plan.acceptance)
                    << QStringLiteral("（%1 個で不合格）").arg(*plan.rejection);
        }
    }
    if (plan.acceptance && plan.rejection) {
        LabelAc->setText(QString::number(*plan.acceptance));
        LabelRe->setText(QString::number(*plan.rejection));
    }
    say();

    if (plan.acceptance) DrawCurves(*lot, plan, measure);

    // On 100 % inspection the sample is every item of the lot.
    Offer(*lot, Choice{{},
                       QString::number(std::min<std::uint64_t>(plan.sampleSize, *lot)),
                       records::Plan{levelText, aql ? Text(core::AqlText(*aql)) : QString(), letter,
                                     plan.acceptance, plan.rejection,
                                     aql ? severity : core::Severity::kNormal,
                                     aql ? measure : core::Measure::kNonconformingItems},
                       records::Lot{}});
}

void FrmHoshiki::Offer(std::uint64_t lotSize, Choice choice) {
    const bool stopped =
        series_ && std::any_of(series_->begin(), series_->end(), [](const records::Series& series) {
            return series.status.state == core::SchemeState::kDiscontinued;
        });
    if (const auto whyNot = core::WhyNotDrawn(lotSize)) {
        LabelRiyuu->setText(QString::fromStdString(*whyNot));
    } else if (stopped) {
        LabelRiyuu->setText(
            QStringLiteral("検査停止中のため抜き取れません。再開の判断を記録してください。"));
    } else {
        choice.lotSize = QString::number(lotSize);
        usable_ = std::move(choice);
        CmdTsukau->setEnabled(true);
    }
}

void FrmHoshiki::AnswerClasses(std::uint64_t lotSize, core::InspectionLevel level,
                               QStringList& phrases) {
    const char codeLetter =
        std::get<core::SamplingPlan>(core::PlanFor(lotSize, level, std::nullopt)).codeLetter;
    LabelMoji->setText(QString(QLatin1Char(codeLetter)));
    const QString levelText = CboSuijun->currentData().toString();
    std::vector<records::ClassPlan> classes;
    QStringList lines;
    int largest = 0;
    for (std::size_t i = 0; i < item_->classes.size(); ++i) {
        const records::ItemClass& each = item_->classes[i];
        const int column = *core::AqlColumnOf(each.aql.toStdString());
        // Each class as its own series stands; normal where it has none yet.
        const records::Series* series = series_ && i < series_->size() ? &(*series_)[i] : nullptr;
        const std::optional<core::Severity> severity = series && !series->entries.empty()
                                                           ? core::SeverityOf(series->status.state)
                                                           : std::optional(core::Severity::kNormal);
        const core::Measure measure = core::ColumnServes(column, core::Measure::kNonconformingItems)
                                          ? core::Measure::kNonconformingItems
                                          : core::Measure::kNonconformities;
        const auto answer =
            core::PlanFor(lotSize, level, column, severity.value_or(core::Severity::kNormal));
        if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
            phrases << QStringLiteral("区分 %1：").arg(each.name) + Text(none->reason);
            return;
        }
        const auto& plan = std::get<core::SamplingPlan>(answer);
        lines << QStringLiteral("%1　AQL %2（%3）：サンプル文字 %4、%5 個、Ac %6、Re %7")
                     .arg(each.name, each.aql,
                          severity ? records::SeverityLabel(*severity) : QStringLiteral("検査停止"),
                          QString(QLatin1Char(plan.letterUsed)))
                     .arg(plan.sampleSize)
                     .arg(*plan.acceptance)
                     .arg(*plan.rejection);
        largest = std::max(largest, plan.sampleSize);
        classes.push_back({each.name,
                           records::Plan{levelText, each.aql, QString(QLatin1Char(plan.letterUsed)),
                                         plan.acceptance, plan.rejection,
                                         severity.value_or(core::Severity::kNormal), measure},
                           plan.sampleSize,
                           {}});
    }
    const auto drawn = static_cast<int>(std::min<std::uint64_t>(largest, lotSize));
    LabelKubun->setText(lines.join(QLatin1Char('\n')));
    LabelKubun->setVisible(true);
    LabelOokisa->setText(QStringLiteral("%1 個").arg(drawn));
    phrases << QStringLiteral("欠点の区分ごとの抜取方式で判定、")
            << QStringLiteral("最も大きいサンプルの %1 個を抜き取り").arg(drawn);
    Offer(lotSize,
          Choice{{},
                 QString::number(drawn),
                 records::Plan{
                     levelText, {}, QString(QLatin1Char(codeLetter)), std::nullopt, std::nullopt},
                 records::Lot{},
                 false,
                 std::move(classes)});
}

void FrmHoshiki::DrawCurves(std::uint64_t lotSize, const core::SamplingPlan& plan,
                            core::Measure measure) {
    const core::CountModel model = SeriesModel(measure);
    LabelOc->setText(OcSummary(core::SingleStages(plan.sampleSize, *plan.acceptance), measure,
                               lotSize, CboAql->currentText()));
    if (!ChartOc) return;
    const int aql = CboAql->currentData().toInt();
    const auto level = *core::LevelOf(CboSuijun->currentData().toString().toStdString());
    const auto chosen = static_cast<core::Severity>(CboKibishisa->currentData().toInt());
    std::vector<OcCurveLine> curves;
    const records::Series* series = LotSeries();
    for (const core::Severity severity : kSeverities) {
        // With a series, the three severities it moves between; without one, the plan alone.
        if ((!series || series->entries.empty()) && severity != chosen) continue;
        const std::variant<core::SamplingPlan, core::NoPlan> answer =
            severity == chosen ? plan : core::PlanFor(lotSize, level, aql, severity);
        const auto* each = std::get_if<core::SamplingPlan>(&answer);
        if (!each) continue;
        curves.push_back({QStringLiteral("%1 n=%2 Ac=%3")
                              .arg(records::SeverityLabel(severity))
                              .arg(each->sampleSize)
                              .arg(*each->acceptance),
                          core::SingleStages(each->sampleSize, *each->acceptance), model,
                          severity == chosen});
    }
    ShowCurves(std::move(curves), lotSize, measure, !plan.fullInspection);
}

void FrmHoshiki::ShowCurves(std::vector<OcCurveLine> curves, std::uint64_t lotSize,
                            core::Measure measure, bool sampled) {
    const double aqlPercent = CboAql->currentText().toDouble();
    for (const auto& [chart, kind] :
         {std::pair{ChartAoq, CurveKind::kOutgoing}, std::pair{ChartAti, CurveKind::kInspected}}) {
        chart->Show(MakeOcFigure(curves, aqlPercent, measure, lotSize, kind));
    }
    // One lot on its own, of the size known, beside the series' curves: hypergeometric.
    const bool counted = lotSize < std::numeric_limits<std::uint64_t>::max();
    TabKyokusen->setTabEnabled(TabKyokusen->indexOf(ChartAti), counted);
    const auto inUse = std::find_if(curves.begin(), curves.end(),
                                    [](const OcCurveLine& curve) { return curve.inUse; });
    if (measure == core::Measure::kNonconformingItems && sampled && counted &&
        inUse != curves.end()) {
        curves.push_back({QStringLiteral("孤立ロット N=%1（超幾何）").arg(lotSize), inUse->plan,
                          core::CountModel::kHypergeometric, false});
    }
    ChartOc->Show(MakeOcFigure(std::move(curves), aqlPercent, measure, lotSize));
    TabKyokusen->setVisible(true);
}

void FrmHoshiki::ShowLetters(char codeLetter, char letterUsed) {
    const QString letter = QString(QLatin1Char(letterUsed));
    LabelMoji->setText(
        letterUsed == codeLetter
            ? letter
            : QStringLiteral("%1 → %2（表の矢印による）").arg(QLatin1Char(codeLetter)).arg(letter));
}

void FrmHoshiki::AnswerDouble(std::uint64_t lotSize, const core::DoublePlan& plan,
                              const core::SamplingPlan& single, core::Measure measure,
                              QStringList& phrases) {
    const QString letter = QString(QLatin1Char(plan.letterUsed));
    ShowLetters(plan.codeLetter, plan.letterUsed);
    LabelOokisa->setText(QStringLiteral("%1 個 + %1 個（累計 %2 個）")
                             .arg(plan.sampleSize)
                             .arg(2 * plan.sampleSize));
    LabelAc->setText(QStringLiteral("%1、累計 %2").arg(plan.acceptance1).arg(plan.acceptance2));
    LabelRe->setText(QStringLiteral("%1、累計 %2").arg(plan.rejection1).arg(plan.rejection2));
    phrases << QStringLiteral("サンプル文字 %1、").arg(letter)
            << QStringLiteral("1 回目 %1 個で %2 個まで合格・%3 個で不合格、")
                   .arg(plan.sampleSize)
                   .arg(plan.acceptance1)
                   .arg(plan.rejection1)
            << QStringLiteral("その間なら 2 回目 %1 個を抜き取り、").arg(plan.sampleSize)
            << QStringLiteral("累計 %1 個まで合格（%2 個で不合格）")
                   .arg(plan.acceptance2)
                   .arg(plan.rejection2);
    Offer(lotSize,
          Choice{{},
                 QString::number(plan.sampleSize),
                 records::Plan{CboSuijun->currentData().toString(), CboAql->currentText(), letter,
                               plan.acceptance1, plan.rejection1,
                               static_cast<core::Severity>(CboKibishisa->currentData().toInt()),
                               measure, plan.acceptance2, plan.rejection2},
                 records::Lot{}});
    // Said beside whatever keeps it from being drawn.
    if (plan.singleSource) {
        LabelRiyuu->setText(
            (LabelRiyuu->text().isEmpty() ? QString() : LabelRiyuu->text() + QLatin1Char('\n')) +
            QStringLiteral("この 2 回抜取方式は、規格の表の写し一つだけに基づいています。"));
    }
    const core::Stages twice{plan.sampleSize, plan.acceptance1, plan.rejection1,
                             plan.sampleSize, plan.acceptance2, plan.rejection2};
    LabelOc->setText(OcSummary(twice, measure, lotSize, CboAql->currentText()));
    if (!ChartOc) return;
    // Beside the single plan of the same cell, which it is meant to match.
    const core::CountModel model = SeriesModel(measure);
    ShowCurves(
        {{QStringLiteral("2 回抜取 n=%1+%1").arg(plan.sampleSize), twice, model, true},
         {QStringLiteral("1 回抜取 n=%1 Ac=%2").arg(single.sampleSize).arg(*single.acceptance),
          core::SingleStages(single.sampleSize, *single.acceptance), model, false}},
        lotSize, measure, !plan.fullInspection);
}
