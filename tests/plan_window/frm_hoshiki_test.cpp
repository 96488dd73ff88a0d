#include "plan_window/frm_hoshiki.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

#include "decision_window/frm_handan.h"
#include "oc_chart/oc_chart_view.h"
#include "records/record_store.h"
#include "tests/qt_print.h"
#include "tests/records/bracket_item.h"
#include "ui/user_settings.h"

namespace {

class FrmHoshikiTest : public ::testing::Test {
protected:
    // What an earlier test's lot left for the next one is no test's own.
    void SetUp() override { ui::UserSettings()->clear(); }
    void Open(const QString& lotSizeText) {
        window_ = std::make_unique<FrmHoshiki>(lotSizeText, StorePath(), nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void ChooseAql(const QString& aql) const {
        window_->CboAql->setCurrentIndex(window_->CboAql->findText(aql));
    }
    void ChooseLevel(const QString& level) const {
        window_->CboSuijun->setCurrentIndex(window_->CboSuijun->findData(level));
    }
    // The answer as one line; its own breaks fall between phrases.
    QString Answer() const { return window_->LabelKotae->text().remove(QLatin1Char('\n')); }

    QString StorePath() const { return folder_.filePath(QStringLiteral("records.sqlite3")); }

    QTemporaryDir folder_;
    std::unique_ptr<FrmHoshiki> window_;
};

TEST_F(FrmHoshikiTest, PrefillsTheLotSizeReadAsARunReadsIt) {
    Open(QStringLiteral("５,０００"));
    EXPECT_EQ(window_->TxtRotto->text(), QStringLiteral("5000"));
    EXPECT_EQ(window_->CboSuijun->currentData().toString(), QStringLiteral("II"));
    EXPECT_EQ(window_->CboAql->currentIndex(), 0);  // no AQL until one is chosen
    EXPECT_EQ(QApplication::focusWidget(), window_->TxtRotto);
    EXPECT_EQ(Answer(),
              QStringLiteral("ロット 5000 個、検査水準 II → サンプル文字 L、200 個を抜き取り"));
    for (const char* notALot : {"12a", "", "1"}) {
        Open(QString::fromUtf8(notALot));
        EXPECT_TRUE(window_->TxtRotto->text().isEmpty()) << notALot;
        EXPECT_FALSE(window_->CmdTsukau->isEnabled());
    }
}

TEST_F(FrmHoshikiTest, AnswersAsTheUserTypesAndChooses) {
    Open(QString());
    QTest::keyClicks(window_->TxtRotto, QStringLiteral("500"));
    ChooseAql(QStringLiteral("1.0"));
    EXPECT_EQ(
        Answer(),
        QStringLiteral("ロット 500 個、検査水準 II、AQL 1.0 → サンプル文字 H、50 個を抜き取り、"
                       "不良 1 個まで合格（2 個で不合格）"));
    EXPECT_EQ(window_->LabelMoji->text(), QStringLiteral("H"));
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("50 個"));
    EXPECT_EQ(window_->LabelAc->text(), QStringLiteral("1"));
    EXPECT_EQ(window_->LabelRe->text(), QStringLiteral("2"));
    ChooseLevel(QStringLiteral("III"));
    EXPECT_EQ(window_->LabelMoji->text(), QStringLiteral("J"));
    EXPECT_EQ(window_->LabelRe->text(), QStringLiteral("3"));
    // An arrow moves the letter, and the answer says so.
    window_->TxtRotto->setText(QStringLiteral("60"));
    ChooseLevel(QStringLiteral("II"));
    ChooseAql(QStringLiteral("2.5"));
    EXPECT_EQ(window_->LabelMoji->text(), QStringLiteral("E → F（表の矢印による）"));
    EXPECT_TRUE(Answer().contains(
        QStringLiteral("サンプル文字 F（表の矢印により E から F へ）、20 個を抜き取り")))
        << Answer();
}

// Columns above 10 count nonconformities: the window says so until that measure is chosen, and
// then counts them, with the Poisson curves.
TEST_F(FrmHoshikiTest, CountsNonconformitiesWhereTheAqlIsOfThem) {
    Open(QStringLiteral("500"));
    EXPECT_EQ(window_->CboAql->count(), 1 + 26);
    ChooseAql(QStringLiteral("25"));
    EXPECT_TRUE(Answer().endsWith(QStringLiteral(
        "AQL 25 は 100 アイテム当たり不適合数の欄です（品質の表し方を選んでください）")))
        << Answer().toStdString();
    EXPECT_FALSE(window_->CmdTsukau->isEnabled());
    window_->CboShakudo->setCurrentIndex(
        window_->CboShakudo->findData(static_cast<int>(core::Measure::kNonconformities)));
    EXPECT_TRUE(
        Answer().endsWith(QStringLiteral("50 個を抜き取り、不適合 21 個まで合格（22 個で不合格）")))
        << Answer().toStdString();
    EXPECT_TRUE(window_->LabelOc->text().startsWith(
        QStringLiteral("AQL 25（100 アイテム当たり）で合格の確率 Pa")))
        << window_->LabelOc->text().toStdString();
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    EXPECT_EQ(window_->Chosen()->plan.measure, core::Measure::kNonconformities);
    EXPECT_EQ(window_->Chosen()->plan.acceptance, 21);
    Open(QStringLiteral("500"));
    // Below 0.065, where critical classes sit.
    ChooseAql(QStringLiteral("0.010"));
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("1250 個"));
}

// The double plan of the cell: its two stages, its curves beside the single plan's, its ASN;
// used, its first sample is drawn.
TEST_F(FrmHoshikiTest, ShowsTheDoublePlanOfTheCell) {
    Open(QStringLiteral("500"));
    ChooseAql(QStringLiteral("1.0"));
    window_->ChkNikai->setChecked(true);
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("32 個 + 32 個（累計 64 個）"));
    EXPECT_EQ(window_->LabelAc->text(), QStringLiteral("0、累計 1"));
    EXPECT_EQ(window_->LabelRe->text(), QStringLiteral("2、累計 2"));
    EXPECT_TRUE(
        Answer().endsWith(QStringLiteral("1 回目 32 個で 0 個まで合格・2 個で不合格、その間なら 2 "
                                         "回目 32 個を抜き取り、累計 1 個まで"
                                         "合格（2 個で不合格）")))
        << Answer().toStdString();
    EXPECT_TRUE(window_->LabelOc->text().contains(QStringLiteral("平均サンプル数 ASN")));
    ASSERT_TRUE(window_->CmdTsukau->isEnabled());
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    records::Plan twice{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 0, 2};
    twice.acceptance2 = 1;
    twice.rejection2 = 2;
    EXPECT_EQ(window_->Chosen()->plan, twice);
    EXPECT_EQ(window_->Chosen()->sampleCount, QStringLiteral("32"));
    Open(QStringLiteral("500"));
    ChooseAql(QStringLiteral("1.0"));
    window_->ChkNikai->setChecked(true);
    // One copy alone: said so. Reduced inspection: no table.
    ChooseAql(QStringLiteral("2.5"));
    EXPECT_TRUE(window_->LabelRiyuu->text().contains(QStringLiteral("写し一つだけ")));
    window_->CboKibishisa->setCurrentIndex(
        window_->CboKibishisa->findData(static_cast<int>(core::Severity::kReduced)));
    EXPECT_TRUE(Answer().contains(QStringLiteral("ゆるい検査の二回抜取方式の表はありません")))
        << Answer().toStdString();
    window_->ChkNikai->setChecked(false);
    EXPECT_TRUE(window_->CmdTsukau->isEnabled());
}

TEST_F(FrmHoshikiTest, EnterUsesThePlan) {
    Open(QStringLiteral("500"));
    ChooseAql(QStringLiteral("1.0"));
    window_->TxtRotto->setFocus();
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    ASSERT_TRUE(window_->Chosen());
    EXPECT_EQ(window_->Chosen()->lotSize, QStringLiteral("500"));
    EXPECT_EQ(window_->Chosen()->sampleCount, QStringLiteral("50"));
    EXPECT_EQ(window_->Chosen()->plan, (records::Plan{QStringLiteral("II"), QStringLiteral("1.0"),
                                                      QStringLiteral("H"), 1, 2}));
}

// The lot's texts go with the plan, trimmed; 品目 and 検査者 come back for the next lot, the lot
// number never does; a text that cannot be kept is named and the window stays.
TEST_F(FrmHoshikiTest, CarriesTheLotsTextsAndOffersItemAndInspectorAgain) {
    Open(QStringLiteral("500"));
    window_->TxtHinmoku->setText(QStringLiteral("\u3000A-100 "));
    window_->TxtRottoBango->setText(QStringLiteral("L-7"));
    window_->TxtKensasha->setText(QStringLiteral("佐藤\tx"));
    ChooseAql(QStringLiteral("1.0"));
    window_->CmdTsukau->click();
    EXPECT_FALSE(window_->Chosen());
    EXPECT_TRUE(window_->LabelRiyuu->text().startsWith(QStringLiteral("検査者")))
        << window_->LabelRiyuu->text();
    EXPECT_TRUE(window_->TxtKensasha->hasFocus());
    window_->TxtKensasha->setText(QString(101, QChar(0x691C)));
    window_->CmdTsukau->click();
    EXPECT_FALSE(window_->Chosen());
    window_->TxtKensasha->setText(QStringLiteral("佐藤"));
    window_->CmdTsukau->click();
    // Once the 品目 has been looked up in the item master.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Chosen().has_value(); }));
    EXPECT_EQ(window_->Chosen()->lot, (records::Lot{QStringLiteral("A-100"), QStringLiteral("L-7"),
                                                    QStringLiteral("佐藤")}));

    Open(QStringLiteral("800"));
    EXPECT_EQ(window_->TxtHinmoku->text(), QStringLiteral("A-100"));
    EXPECT_EQ(window_->TxtKensasha->text(), QStringLiteral("佐藤"));
    EXPECT_TRUE(window_->TxtRottoBango->text().isEmpty());
    // The next lot is inspected by the same plan.
    EXPECT_EQ(window_->CboAql->currentText(), QStringLiteral("1.0"));
    EXPECT_EQ(window_->CboSuijun->currentData().toString(), QStringLiteral("II"));
}

struct Refusal {
    const char* name;
    const char* lotSize;
    const char* level;
    const char* reason;
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class RefusalTest : public FrmHoshikiTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, SaysWhyAndDoesNotUseThePlan) {
    Open(QString::fromUtf8(GetParam().lotSize));
    ChooseLevel(QString::fromUtf8(GetParam().level));
    EXPECT_FALSE(window_->CmdTsukau->isEnabled());
    EXPECT_TRUE(window_->LabelRiyuu->text().startsWith(QString::fromUtf8(GetParam().reason)))
        << window_->LabelRiyuu->text();
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->Chosen());
}

// A severity means something only with an AQL: a plan without one is recorded as normal, which
// the chain's check expects of it.
TEST_F(FrmHoshikiTest, RecordsNoSeverityForAPlanWithoutAnAql) {
    Open(QStringLiteral("500"));
    window_->TxtHinmoku->clear();
    window_->CboKibishisa->setCurrentIndex(1);
    ASSERT_TRUE(window_->CmdTsukau->isEnabled()) << window_->LabelRiyuu->text();
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    EXPECT_TRUE(window_->Chosen()->plan.aql.isEmpty());
    EXPECT_EQ(window_->Chosen()->plan.severity, core::Severity::kNormal);
}

// A plan whose sample reaches the lot inspects every item: usable, with n = N, so that a series
// on such a plan goes on collecting lots.
TEST_F(FrmHoshikiTest, UsesAPlanOfEveryItem) {
    Open(QStringLiteral("2"));
    ChooseLevel(QStringLiteral("III"));
    EXPECT_TRUE(window_->LabelKotae->text().contains(QStringLiteral("全数検査")))
        << window_->LabelKotae->text();
    ASSERT_TRUE(window_->CmdTsukau->isEnabled()) << window_->LabelRiyuu->text();
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    EXPECT_EQ(window_->Chosen()->sampleCount, QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RefusalTest,
    ::testing::Values(Refusal{"LotAboveTheToolsLimit", "50000", "II", "ロットの大きさ 50000 個は"},
                      Refusal{"LotBeyondCounting", "1000000000000000000000000000000", "S-1",
                              "ロットの大きさは、このツールで扱える 32736 個を超えています"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines break only where a phrase ends, never inside "不良 1 個まで合格" or "50 個を抜き取り",
// and each fits, so the label never breaks one itself.
TEST_F(FrmHoshikiTest, BreaksItsAnswerOnlyBetweenPhrases) {
    Open(QString());
    ChooseAql(QStringLiteral("0.065"));
    const QFontMetrics metrics = window_->LabelKotae->fontMetrics();
    const int width = window_->LabelKotae->contentsRect().width();
    int mostLines = 0;
    for (const char* lot : {"500", "35000", "600000", "1000000000000000000000000000000"}) {
        window_->TxtRotto->setText(QString::fromLatin1(lot));
        const QStringList lines = window_->LabelKotae->text().split(QLatin1Char('\n'));
        mostLines = std::max(mostLines, static_cast<int>(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), width) << lot << ": " << lines[i];
            if (i + 1 == lines.size()) continue;
            EXPECT_TRUE(lines[i].endsWith(QStringLiteral("、")) ||
                        lines[i].endsWith(QStringLiteral("→")) ||
                        lines[i + 1].startsWith(QStringLiteral("（")))
                << lot << ": a line ends inside a phrase: " << lines[i];
        }
    }
    EXPECT_GE(mostLines, 2) << "no answer was long enough to break";
}

TEST_F(FrmHoshikiTest, SaysALotBeyondCountingInWords) {
    Open(QStringLiteral("1000000000000000000000000000000"));
    EXPECT_TRUE(window_->LabelKotae->text().startsWith(
        QStringLiteral("ロット（数えきれないほど大きな数）")))
        << window_->LabelKotae->text();
    EXPECT_FALSE(window_->LabelKotae->text().contains(QStringLiteral("18446744073709551615")));
}

TEST_F(FrmHoshikiTest, EscapeCloses) {
    Open(QStringLiteral("500"));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->Chosen());
}

// A 品目 with a history: lots of 500 at II, AQL 1.0 (normal H, n 50, Ac 1), judged in the store
// in the order written, 'A' accepted and 'R' rejected, each under the severity the window
// offered it.
class SeriesWindowTest : public FrmHoshikiTest {
protected:
    void Judge(std::string_view lots) {
        records::RecordStore store(StorePath());
        for (const char kind : lots) {
            OpenForTheItem();
            window_->CmdTsukau->click();
            ASSERT_TRUE(window_->Chosen());
            const FrmHoshiki::Choice& chosen = *window_->Chosen();
            records::Draw draw;
            draw.drawnAt = QDateTime::currentDateTime();
            draw.lotSize = 500;
            draw.sampleCount = chosen.sampleCount.toInt();
            for (int i = 1; i <= draw.sampleCount; ++i) draw.sample.push_back(std::int16_t(i));
            draw.plan = chosen.plan;
            draw.lot = chosen.lot;
            const records::Appended drawn = store.Append(draw);
            ASSERT_TRUE(drawn.record) << drawn.error.toStdString();
            records::Result result;
            result.drawNumber = drawn.record->number;
            result.judgedAt = draw.drawnAt;
            result.nonconforming = kind == 'R' ? *draw.plan->rejection : 0;
            result.verdict = kind == 'R' ? records::Verdict::kReject : records::Verdict::kAccept;
            result.judgedBy = draw.plan;
            ASSERT_TRUE(store.Append(result).record);
        }
    }
    void OpenForTheItem() {
        Open(QStringLiteral("500"));
        ShowSeries(QStringLiteral("A-100"), QStringLiteral("1.0"));
    }
    // The series of `item` at `aql`, once the window has read it (it reads apart from itself).
    void ShowSeries(const QString& item, const QString& aql) {
        window_->TxtHinmoku->setText(item);
        ChooseAql(aql);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window_->LabelJoutai->text().endsWith(QStringLiteral("読んでいます…")); },
            10000));
    }
};

TEST_F(SeriesWindowTest, OffersTheSeverityTheSwitchingRulesGive) {
    OpenForTheItem();
    EXPECT_TRUE(window_->LabelJoutai->text().isEmpty()) << window_->LabelJoutai->text();
    EXPECT_EQ(window_->CboKibishisa->currentText(), QStringLiteral("なみ検査"));

    Judge("RAAR");
    OpenForTheItem();
    EXPECT_EQ(window_->LabelJoutai->text(),
              QStringLiteral("品目 A-100：きつい検査（直近 4 ロット中 2 ロットが不合格）。"
                             "なみ検査に戻るまで、あと 5 ロット連続で合格が必要（不合格があと 5 "
                             "ロットで検査停止）"));
    EXPECT_EQ(window_->CboKibishisa->currentText(), QStringLiteral("きつい検査"));
    EXPECT_EQ(window_->LabelMoji->text(), QStringLiteral("H → J（表の矢印による）"));
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("80 個"));
    // Enter while the series is still being read takes the plan once it has been: the series'.
    Open(QStringLiteral("500"));
    window_->TxtHinmoku->setText(QStringLiteral("A-100"));
    ChooseAql(QStringLiteral("1.0"));
    window_->CmdTsukau->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Chosen().has_value(); }, 10000));
    EXPECT_EQ(window_->Chosen()->sampleCount, QStringLiteral("80"));
    EXPECT_EQ(window_->Chosen()->plan.severity, core::Severity::kTightened);
    OpenForTheItem();
    // Another 品目, or the same at another AQL, is a series of its own.
    ShowSeries(QStringLiteral("A-200"), QStringLiteral("1.0"));
    EXPECT_EQ(window_->CboKibishisa->currentText(), QStringLiteral("なみ検査"));
    ShowSeries(QStringLiteral("A-100"), QStringLiteral("1.5"));
    EXPECT_EQ(window_->CboKibishisa->currentText(), QStringLiteral("なみ検査"));

    // A lot of a series is inspected as the series stands, resubmitted or not; only a single
    // lot's severity is chosen by hand.
    OpenForTheItem();
    EXPECT_FALSE(window_->CboKibishisa->isEnabled());
    window_->ChkSaiteishutsu->setChecked(true);
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    EXPECT_EQ(window_->Chosen()->plan.severity, core::Severity::kTightened);
    EXPECT_TRUE(window_->Chosen()->resubmitted);
    Open(QStringLiteral("500"));
    window_->TxtHinmoku->clear();  // offered again from the last lot
    ChooseAql(QStringLiteral("1.0"));
    ASSERT_TRUE(window_->CboKibishisa->isEnabled());
    window_->CboKibishisa->setCurrentIndex(2);
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("32 個"));  // reduced: H ↓ J, n 32

    Judge("RRRRR");
    OpenForTheItem();
    EXPECT_TRUE(window_->LabelJoutai->text().startsWith(QStringLiteral("品目 A-100：検査停止")))
        << window_->LabelJoutai->text();
    EXPECT_FALSE(window_->CmdTsukau->isEnabled());
    EXPECT_TRUE(window_->LabelRiyuu->text().startsWith(QStringLiteral("検査停止中")));
    // The stop is the state shown, with no plan under it.
    EXPECT_EQ(window_->CboKibishisa->currentText(), QStringLiteral("検査停止"));
    EXPECT_EQ(Answer(), QStringLiteral("検査停止中：再開の判断を記録するまで抜き取れません。"));
    EXPECT_TRUE(window_->LabelOokisa->text().isEmpty());

    // The resumption, a person's decision: refused without a reason, then recorded, and the
    // series goes on tightened.
    ASSERT_TRUE(window_->CmdHandan->isEnabled());
    QString refusal;
    QTimer::singleShot(0, [&refusal] {
        auto* decision = qobject_cast<FrmHandan*>(QApplication::activeModalWidget());
        if (decision == nullptr) return;
        EXPECT_EQ(decision->windowTitle(), QStringLiteral("判断の記録　検査再開"));
        decision->TxtKensasha->setText(QStringLiteral("品質課 田中"));
        decision->CmdKiroku->click();
        refusal = decision->LabelRiyuu->text();
        decision->TxtRiyuu->setText(QStringLiteral("是正処置を確認"));
        decision->CmdKiroku->click();
    });
    window_->CmdHandan->click();
    EXPECT_EQ(refusal, QStringLiteral("理由を入力してください"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window_->LabelJoutai->text().startsWith(
                QStringLiteral("品目 A-100：きつい検査（検査停止の後"));
        },
        10000));
    EXPECT_TRUE(window_->CmdTsukau->isEnabled());
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("80 個"));
    EXPECT_FALSE(window_->CmdHandan->isEnabled());
    EXPECT_FALSE(window_->CmdKitsui->isEnabled()) << "a tightened series cannot be tightened";

    // The authority starts a new series on tightened inspection: a decision, with who and why.
    ShowSeries(QStringLiteral("A-300"), QStringLiteral("1.0"));
    ASSERT_TRUE(window_->CmdKitsui->isEnabled());
    QTimer::singleShot(0, [] {
        auto* decision = qobject_cast<FrmHandan*>(QApplication::activeModalWidget());
        if (decision == nullptr) return;
        EXPECT_EQ(decision->windowTitle(), QStringLiteral("判断の記録　きつい検査を指定"));
        decision->TxtKensasha->setText(QStringLiteral("品質課 田中"));
        decision->TxtRiyuu->setText(QStringLiteral("新しい供給者"));
        decision->CmdKiroku->click();
    });
    window_->CmdKitsui->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window_->LabelJoutai->text().startsWith(
                QStringLiteral("品目 A-300：きつい検査（責任部門がきつい検査を指定"));
        },
        10000));
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("80 個"));
}

// The chart comes from its module; the figures beside it are the plan's own.
TEST_F(SeriesWindowTest, DrawsTheOperatingCharacteristic) {
    OpenForTheItem();
    EXPECT_EQ(window_->LabelOc->text(),
              QStringLiteral("AQL 1.0\u00A0% で合格の確率 Pa\u00A0=\u00A091.1\u00A0%、"
                             "Pa\u00A0=\u00A010\u00A0% となる不適合品率 7.56\u00A0%"));
    ASSERT_TRUE(window_->ChartOc) << "the chart's module was not found";
    EXPECT_TRUE(window_->ChartOc->isVisible());
    ChooseAql(QStringLiteral("指定なし"));
    EXPECT_FALSE(window_->ChartOc->isVisible());
    EXPECT_TRUE(window_->LabelOc->text().isEmpty());
}

// Each chart on a page of its own; every curve in a colour and dash of its own, named in a
// legend that lies wholly inside the chart.
TEST_F(SeriesWindowTest, DrawsEachCurveApartWithALegendThatFits) {
    Judge("A");
    OpenForTheItem();
    ASSERT_TRUE(window_->ChartOc && window_->ChartAoq && window_->ChartAti);
    ASSERT_EQ(window_->TabKyokusen->count(), 3);
    for (int page = 0; page < 3; ++page) {
        window_->TabKyokusen->setCurrentIndex(page);
        auto* plot = window_->TabKyokusen->currentWidget()->findChild<QCustomPlot*>();
        ASSERT_TRUE(plot) << page;
        QTest::qWait(0);
        plot->replot();
        // Three severities (and on the OC page the lot on its own), the AQL, and on the AOQ
        // page the AOQL.
        const int curves = page == 0 ? 4 : 3;
        EXPECT_EQ(plot->graphCount(), curves + 1 + (page == 1 ? 1 : 0)) << page;
        QSet<QPair<QRgb, int>> pens;
        for (int i = 0; i < curves; ++i) {
            const QPen pen = plot->graph(i)->pen();
            pens.insert({pen.color().rgb(), static_cast<int>(pen.style())});
            EXPECT_NE(pen.color(), QColor(Qt::black)) << page << " " << i;
        }
        EXPECT_EQ(pens.size(), curves) << page;
        const QRect legend = plot->legend->outerRect();
        EXPECT_TRUE(plot->rect().contains(legend)) << page;
        int named = 0;
        // The legend's grid may end in an empty cell.
        for (int i = 0; i < plot->legend->itemCount(); ++i) {
            const QCPAbstractLegendItem* item = plot->legend->item(i);
            if (item == nullptr) continue;
            ++named;
            EXPECT_TRUE(legend.contains(item->outerRect())) << page << " " << i;
            EXPECT_GE(item->outerRect().width(), item->minimumOuterSizeHint().width())
                << page << " " << i;
        }
        EXPECT_EQ(named, plot->graphCount()) << page;
        EXPECT_FALSE(legend.intersects(plot->axisRect()->rect())) << page;
    }
    EXPECT_TRUE(window_->LabelOc->text().contains(QStringLiteral("Pa")));
}

// Items of the item master: K-5 of two classes, D-1 of one AQL by a double plan.
class ItemMasterWindowTest : public FrmHoshikiTest {
protected:
    // The authority tightened 軽欠点's series.
    void SchemeDecisionOnMinor() {
        records::SchemeDecision decision{
            QDateTime::currentDateTime(), QStringLiteral("K-5"),    QStringLiteral("II"),
            QStringLiteral("2.5"),        core::Decision::kTighten, QStringLiteral("品質課 田中"),
            QStringLiteral("顧客の指定")};
        decision.className = QStringLiteral("軽欠点");
        ASSERT_TRUE(records::RecordStore(StorePath()).Append(decision).record);
    }
    void SetUp() override {
        FrmHoshikiTest::SetUp();
        records::RecordStore store(StorePath());
        records::ItemDefinition item = records::BracketItem(QStringLiteral("K-5"));
        ASSERT_TRUE(store.Append(item).record);
        item.code = QStringLiteral("D-1");
        item.name.clear();
        item.drawing.clear();
        item.level = QStringLiteral("I");
        item.classes = {{{}, QStringLiteral("1.0")}};
        item.doubleSampling = true;
        ASSERT_TRUE(store.Append(item).record);
    }
    void Type(const QString& item) {
        window_->TxtHinmoku->setText(item);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window_->LabelJoutai->text().startsWith(QStringLiteral("品目マスター")); },
            10000));
    }
};

TEST_F(ItemMasterWindowTest, TakesTheLevelAndPlanOfAnItemOfOneAql) {
    Open(QStringLiteral("2000"));
    QCompleter* offered = window_->TxtHinmoku->completer();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->model()->rowCount(), 2);
    Type(QStringLiteral("D-1"));
    EXPECT_EQ(window_->LabelJoutai->text(), QStringLiteral("品目マスター：D-1"));
    EXPECT_EQ(window_->CboSuijun->currentData().toString(), QStringLiteral("I"));
    EXPECT_EQ(window_->CboAql->currentText(), QStringLiteral("1.0"));
    EXPECT_TRUE(window_->ChkNikai->isChecked());
    for (QWidget* kept :
         {static_cast<QWidget*>(window_->CboSuijun), static_cast<QWidget*>(window_->CboAql),
          static_cast<QWidget*>(window_->ChkNikai)}) {
        EXPECT_FALSE(kept->isEnabled()) << kept->objectName().toStdString();
    }
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    EXPECT_TRUE(window_->Chosen()->plan.IsDouble());
    EXPECT_EQ(window_->Chosen()->plan.level, QStringLiteral("I"));
    // Another 品目 gives the choices back.
    Open(QStringLiteral("2000"));
    Type(QStringLiteral("D-1"));
    window_->TxtHinmoku->setText(QStringLiteral("D-"));
    EXPECT_TRUE(window_->CboAql->isEnabled());
}

// Each class's plan at its own series' severity, the largest sample drawn and each class's plan
// going with the choice.
TEST_F(ItemMasterWindowTest, PlansEachClassOfAnItemAsItsSeriesStands) {
    SchemeDecisionOnMinor();
    Open(QStringLiteral("500"));
    Type(QStringLiteral("K-5"));
    EXPECT_TRUE(window_->LabelJoutai->text().startsWith(
        QStringLiteral("品目マスター：K-5 ブラケット（図面 DWG-1001 改訂 B）")))
        << window_->LabelJoutai->text().toStdString();
    EXPECT_EQ(window_->LabelKubun->text(),
              QStringLiteral("重欠点　AQL 0.65（なみ検査）：サンプル文字 J、80 個、Ac 1、Re 2\n"
                             "軽欠点　AQL 2.5（きつい検査）：サンプル文字 H、50 個、Ac 2、Re 3"));
    EXPECT_EQ(window_->LabelOokisa->text(), QStringLiteral("80 個"));
    EXPECT_EQ(window_->CboAql->currentIndex(), 0);
    window_->CmdTsukau->click();
    ASSERT_TRUE(window_->Chosen());
    const FrmHoshiki::Choice& chosen = *window_->Chosen();
    EXPECT_EQ(chosen.sampleCount, QStringLiteral("80"));
    EXPECT_TRUE(chosen.plan.aql.isEmpty());
    ASSERT_EQ(chosen.classes.size(), 2u);
    EXPECT_EQ(chosen.classes[1].plan,
              (records::Plan{QStringLiteral("II"), QStringLiteral("2.5"), QStringLiteral("H"), 2, 3,
                             core::Severity::kTightened}));
    EXPECT_EQ(chosen.classes[1].sampleSize, 50);
}

}  // namespace
