#include "plan_window/frm_hoshiki.h"

#include <QCheckBox>
#include <QComboBox>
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
#include "ledger/ledger.h"
#include "oc_chart/oc_chart_view.h"
#include "records/record_store.h"
#include "ui/lot_fields.h"
#include "ui/user_settings.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kWindowWidth = 520;

constexpr std::array kSeverities{core::Severity::kNormal, core::Severity::kTightened,
                                 core::Severity::kReduced};

// Phrases laid into lines of `width`, broken only between phrases: Japanese may break between
// any two characters, which cuts "不良 3 個まで合格" in two. A phrase wider than a line gets one
// of its own, where the label may still wrap it.
QString BetweenPhrases(const QStringList& phrases, const QFontMetrics& metrics, int width) {
    QStringList lines{QString()};
    for (const QString& phrase : phrases) {
        const QString longer = lines.last() + phrase;
        if (!lines.last().isEmpty() && metrics.horizontalAdvance(longer.trimmed()) > width) {
            lines.last() = lines.last().trimmed();
            lines << phrase;
        } else {
            lines.last() = longer;
        }
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

}  // namespace

FrmHoshiki::FrmHoshiki(const QString& lotSizeText, QString storePath, QWidget* parent)
    : QDialog(parent),
      storePath_(std::move(storePath)),
      seriesRead_(new QFutureWatcher<SeriesRead>(this)),
      seriesSettling_(new QTimer(this)) {
    setObjectName(QStringLiteral("FrmHoshiki"));
    setWindowTitle(QStringLiteral("抜取方式（JIS Z 9015-1）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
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
    ChkNikai = new QCheckBox(QStringLiteral("2 回抜取方式で見る(&W)"), this);
    named(ChkNikai, "ChkNikai", QStringLiteral("2 回抜取方式"));
    ChkSaiteishutsu = new QCheckBox(QStringLiteral("再提出ロット（切替えに数えない）(&R)"), this);
    named(ChkSaiteishutsu, "ChkSaiteishutsu", QStringLiteral("再提出ロット"));
    LabelJoutai = new QLabel(this);
    LabelJoutai->setObjectName(QStringLiteral("LabelJoutai"));
    LabelJoutai->setWordWrap(true);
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
    // The same product and inspector usually go on to the next lot; its number never does.
    const std::unique_ptr<QSettings> settings = ui::UserSettings();
    TxtHinmoku->setText(settings->value(QStringLiteral("lot/item")).toString());
    TxtKensasha->setText(settings->value(QStringLiteral("lot/inspector")).toString());
    CboSuijun->setCurrentIndex(1);  // level II, the usual choice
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
    FollowSeries(true);
}

void FrmHoshiki::CmdHandan_Click() {
    const std::optional<core::Decision> open =
        series_ ? core::OpenDecision(series_->status) : std::nullopt;
    if (open) Decide(*open);
}

void FrmHoshiki::CmdKitsui_Click() {
    Decide(core::Decision::kTighten);
}

void FrmHoshiki::Decide(core::Decision decision) {
    if (!series_ || !seriesKey_ || core::DecisionRefusal(series_->status, decision)) return;
    FrmHandan window(storePath_, *seriesKey_, series_->status, seriesShared_, decision, this);
    if (window.exec() != QDialog::Accepted) return;
    seriesKey_.reset();  // read again, with the decision
    FollowSeries(false);
}

void FrmHoshiki::FollowSeries(bool typed) {
    std::optional<records::SeriesKey> key;
    const QString item =
        QString::fromStdString(core::TrimmedText(TxtHinmoku->text().toStdString()));
    if (!item.isEmpty() && CboAql->currentIndex() > 0) {
        key = records::SeriesKey{item, CboSuijun->currentData().toString(), CboAql->currentText()};
    }
    if (key != seriesKey_) {
        seriesKey_ = key;
        series_.reset();
        useWhenRead_ = false;
        LabelJoutai->clear();
        seriesSettling_->stop();
        if (key) {
            LabelJoutai->setText(
                QStringLiteral("品目 %1 の切替えの状態を読んでいます…").arg(key->item));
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
    if (!seriesKey_) return;
    // Read apart from the window: a shared ledger may be slow to answer, or down.
    seriesRead_->setFuture(QtConcurrent::run([path = storePath_, read = *seriesKey_] {
        SeriesRead answer{read, std::nullopt, {}, false};
        records::Fallible<records::Series> series =
            ledger::SharedSeries(read, records::RecordStore(path), answer.notice);
        answer.shared = ledger::ConfiguredLedger() && answer.notice.isEmpty();
        if (series) {
            answer.series = *std::move(series);
        } else {
            answer.notice = series.error();
        }
        return answer;
    }));
}

void FrmHoshiki::SeriesRead_Finished() {
    SeriesRead read = seriesRead_->result();
    if (read.key != seriesKey_) return;  // the window has gone on to another series
    // Read, with or without a history; one that could not be read holds nothing back here,
    // where the store still refuses a draw of a stopped series.
    series_ = read.series ? std::move(*read.series) : records::Series{};
    seriesShared_ = read.shared;
    QStringList lines;
    if (!series_->entries.empty()) lines << records::StatusSentence(read.key, series_->status);
    lines << records::SetAsideSentences(*series_);
    if (!read.notice.isEmpty()) lines << read.notice;
    LabelJoutai->setText(lines.join(QLatin1Char('\n')));
    ChooseSeverity();
    Answer();
    if (std::exchange(useWhenRead_, false)) CmdTsukau_Click();
}

void FrmHoshiki::ChooseSeverity() {
    const std::optional<core::Severity> severity = series_ && !series_->entries.empty()
                                                       ? core::SeverityOf(series_->status.state)
                                                       : std::nullopt;
    // The severity the rules give; without a series, normal, where a series starts. A lot of a
    // series is inspected as the series stands: only a single lot's severity may be chosen.
    CboKibishisa->setEnabled(!seriesKey_);
    const QSignalBlocker quiet(CboKibishisa);
    CboKibishisa->setCurrentIndex(
        CboKibishisa->findData(static_cast<int>(severity.value_or(core::Severity::kNormal))));
}

void FrmHoshiki::CmdTsukau_Click() {
    if (!usable_) return;
    // The plan follows the series: taken once it has been read, as it then stands.
    useWhenRead_ = seriesKey_ && !series_;
    if (useWhenRead_) {
        LabelRiyuu->setText(QStringLiteral("切替えの状態を読んでから、この抜き取り数を使います。"));
        return;
    }
    const std::optional<records::Lot> lot = LotTexts();
    if (!lot) return;
    chosen_ = usable_;
    chosen_->lot = *lot;
    chosen_->resubmitted = ChkSaiteishutsu->isChecked();
    const std::unique_ptr<QSettings> settings = ui::UserSettings();
    settings->setValue(QStringLiteral("lot/item"), lot->item);
    settings->setValue(QStringLiteral("lot/inspector"), lot->inspector);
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
    for (QLabel* value : {LabelMoji, LabelOokisa, LabelAc, LabelRe, LabelOc}) value->clear();
    TabKyokusen->setVisible(false);
    LabelRiyuu->clear();
    CmdTsukau->setEnabled(false);
    CmdHandan->setEnabled(series_ && !series_->entries.empty() &&
                          core::OpenDecision(series_->status).has_value());
    // A series may be started on tightened inspection, or tightened at any time.
    CmdKitsui->setEnabled(series_ &&
                          !core::DecisionRefusal(series_->status, core::Decision::kTighten));
    const std::optional<std::uint64_t> lot = core::LotSizeOf(TxtRotto->text().toStdString());
    if (!lot) {
        LabelKotae->setText(QStringLiteral("ロットの大きさに 2 以上の数字を入力してください。"));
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
        LabelKotae->setText(BetweenPhrases(phrases, LabelKotae->fontMetrics(),
                                           kWindowWidth - margins.left() - margins.right()));
    };
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        LabelMoji->setText(QString(QLatin1Char(none->codeLetter)));
        phrases << QString::fromStdString(none->reason);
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
        if (const auto* doublePlan = std::get_if<core::DoublePlan>(&twice)) {
            AnswerDouble(*lot, *doublePlan, plan, measure, phrases);
            say();
            return;
        }
        phrases << QStringLiteral("（2 回抜取表のこの欄は「*」: 1 回抜取方式）");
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

    if (const auto whyNot = core::WhyNotDrawn(*lot)) {
        LabelRiyuu->setText(QString::fromStdString(*whyNot));
    } else if (series_ && series_->status.state == core::SchemeState::kDiscontinued) {
        LabelRiyuu->setText(
            QStringLiteral("検査停止中のため抜き取れません。再開の判断を記録してください。"));
    } else {
        // On 100 % inspection the sample is every item of the lot.
        usable_ = Choice{
            QString::number(*lot), QString::number(std::min<std::uint64_t>(plan.sampleSize, *lot)),
            records::Plan{levelText, aql ? Text(core::AqlText(*aql)) : QString(), letter,
                          plan.acceptance, plan.rejection, aql ? severity : core::Severity::kNormal,
                          aql ? measure : core::Measure::kNonconformingItems},
            records::Lot{}};
        CmdTsukau->setEnabled(true);
    }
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
    for (const core::Severity severity : kSeverities) {
        // With a series, the three severities it moves between; without one, the plan alone.
        if ((!series_ || series_->entries.empty()) && severity != chosen) continue;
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
    QStringList notes;
    if (plan.singleSource) {
        notes << QStringLiteral("この 2 回抜取方式は、規格の表の写し一つだけに基づいています。");
    }
    notes << QStringLiteral("2 回抜取方式の抽出はまだできません（1 回抜取方式で抜き取れます）。");
    LabelRiyuu->setText(notes.join(QLatin1Char('\n')));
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
