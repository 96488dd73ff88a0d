#pragma once

// The sampling-plan window: from the lot size, the inspection level and, if chosen, the AQL, it
// answers with the sample size code letter, the sample size and the acceptance and rejection
// numbers of single sampling (JIS Z 9015-1), in a plain sentence that follows every change. A
// 品目 with a history shows where its series stands under the switching rules and offers that
// severity's plan; the plan's operating characteristic is drawn beside it, with the curves of
// the three severities when there is a series, and its AOQ and ATI curves on pages of their own.
// "この抜き取り数を使う" (Enter) accepts the window with N and n for the input window's fields,
// unless the plan cannot be drawn by this tool: the reason then stands in the window instead, as it
// does while the series' inspection is discontinued. The lot's 品目, ロット番号 and 検査者 go with
// the plan into the draw's record; 品目 and 検査者 are offered again for the next lot. A 品目 of
// the item master (offered as it is typed) brings its level and AQL, or its classes of defect,
// each with its own plan and series, and its single or double sampling.

#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <optional>

#include "core/sampling_plan.h"
#include "oc_chart/oc_figure.h"
#include "records/draw_record.h"
#include "records/lot_series.h"

class OcChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class FrmHoshiki final : public QDialog {
    Q_OBJECT

public:
    // The lot size is prefilled from the input window's field when it holds one; series are
    // read from the store at `storePath`.
    FrmHoshiki(const QString& lotSizeText, QString storePath, QWidget* parent);
    FrmHoshiki(const FrmHoshiki&) = delete;
    FrmHoshiki& operator=(const FrmHoshiki&) = delete;

    // What the window was accepted with.
    struct Choice {
        QString lotSize;
        QString sampleCount;
        records::Plan plan;
        records::Lot lot;
        bool resubmitted = false;
        // A lot of an item of classes: each class's plan; the draw takes the largest sample,
        // and each smaller class's items are drawn from it with the draw.
        std::vector<records::ClassPlan> classes = {};
    };
    const std::optional<Choice>& Chosen() const { return chosen_; }

    QLineEdit* TxtHinmoku;
    QLineEdit* TxtRottoBango;
    QLineEdit* TxtKensasha;
    QLineEdit* TxtRotto;
    QComboBox* CboSuijun;
    QComboBox* CboAql;
    QComboBox* CboShakudo;    // what the lot's quality is counted in
    QComboBox* CboKibishisa;  // なみ, きつい, ゆるい
    QCheckBox* ChkNikai;      // the double plan of the same cell, shown to compare
    QCheckBox* ChkSaiteishutsu;
    QLabel* LabelJoutai;  // the 品目's definition, and where its series stand
    QLabel* LabelKubun;   // each class's plan, for an item of classes
    QLabel* LabelMoji;
    QLabel* LabelOokisa;
    QLabel* LabelAc;
    QLabel* LabelRe;
    QLabel* LabelKotae;
    QLabel* LabelRiyuu;
    QLabel* LabelOc;  // Pa at the AQL and the quality at Pa = 10 %
    // The OC, AOQ and ATI charts, each on a page of TabKyokusen; nothing when the charts'
    // module is not there.
    QTabWidget* TabKyokusen;
    OcChartView* ChartOc;
    OcChartView* ChartAoq;
    OcChartView* ChartAti;
    QPushButton* CmdTsukau;
    QPushButton* CmdHandan;  // a person's decision on the series, where one is open
    QPushButton* CmdKitsui;  // the authority designates tightened inspection for the series

private:
    void CreateControls();
    void ConnectEvents();

    void Form_Load(const QString& lotSizeText);
    void TxtRotto_Change();
    void CboSuijun_Click();
    void CboAql_Click();
    void CboShakudo_Click();
    void ChkNikai_Click();
    void CboKibishisa_Click();
    void TxtHinmoku_Change();
    void CmdHandan_Click();
    void CmdKitsui_Click();
    void Decide(core::Decision decision);
    void CmdTsukau_Click();

    void Answer();  // the plan of what the window holds now, in words and figures
    // The 品目's definition and series, of the level and AQL the window holds, read again when
    // they change, with its severity chosen; once typing pauses, where `typed`.
    void FollowSeries(bool typed);
    void StartSeriesRead();  // of the series shown, apart from the window
    void SeriesRead_Finished();
    // The item master's level and AQL, or its classes, in the window, which then keeps them.
    void ShowItem();
    void ChooseSeverity();  // the severity the series gives, or normal
    // The lot's series, where it has one plan and it has been read.
    const records::Series* LotSeries() const;
    // Each class's plan at the severity its series gives, the largest sample drawn.
    void AnswerClasses(std::uint64_t lotSize, core::InspectionLevel level, QStringList& phrases);
    // `choice` offered for use, unless this tool cannot draw it or the series is stopped.
    void Offer(std::uint64_t lotSize, Choice choice);
    void DrawCurves(std::uint64_t lotSize, const core::SamplingPlan& plan, core::Measure measure);
    // The OC (with one isolated lot beside the plan in use, where items are sampled), AOQ and
    // ATI charts of `curves`.
    void ShowCurves(std::vector<OcCurveLine> curves, std::uint64_t lotSize, core::Measure measure,
                    bool sampled);
    // The code letter, and the letter used where the table's arrows moved it.
    void ShowLetters(char codeLetter, char letterUsed);
    void AnswerDouble(std::uint64_t lotSize, const core::DoublePlan& plan,
                      const core::SamplingPlan& single, core::Measure measure,
                      QStringList& phrases);
    // The lot's texts as they are kept, or nothing after saying in the window which cannot be.
    std::optional<records::Lot> LotTexts();

    // What the window asks of the record: the 品目, and its level and AQL where it is no item of
    // the item master.
    struct SeriesAsk {
        QString item;
        QString level;
        QString aql;
        friend bool operator==(const SeriesAsk&, const SeriesAsk&) = default;
    };
    struct SeriesRead {
        SeriesAsk ask;
        std::optional<records::ItemDefinition> item;
        std::vector<records::SeriesKey> keys;  // the lot's series, or each class's
        std::vector<records::Series> series;   // in the keys' order
        QString notice;  // why the shared ledger could not be read, or the store
        bool shared;     // read from the ledger the stations share
    };
    QString storePath_;
    QFutureWatcher<SeriesRead>* seriesRead_;
    QTimer* seriesSettling_;
    std::optional<SeriesAsk> asked_;                      // what is shown, or being read
    std::optional<records::ItemDefinition> item_;         // the item master's, of the 品目
    std::vector<records::SeriesKey> seriesKeys_;          // the series shown
    std::optional<std::vector<records::Series>> series_;  // once read
    bool seriesShared_ = false;
    bool useWhenRead_ = false;  // "この抜き取り数を使う" came while the series was being read
    std::optional<Choice> usable_;  // the plan shown, when this tool can draw it
    std::optional<Choice> chosen_;
};
