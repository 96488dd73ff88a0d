#include "verdict_window/frm_kekka.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/flex_grid.h"

namespace {

class FrmKekkaTest : public ::testing::Test {
protected:
    // Record 1: 23 numbers of a lot of 500, by plan II 1.0 (Ac 1, Re 2) unless told otherwise.
    records::DrawRecord Draw(bool planned = true) {
        records::Draw draw;
        draw.drawnAt = QDateTime::currentDateTime();
        draw.lotSize = 500;
        draw.sampleCount = 23;
        for (std::int16_t k = 1; k <= 23; ++k)
            draw.sample.push_back(static_cast<std::int16_t>(k * 20));
        if (planned) {
            draw.plan = records::Plan{QStringLiteral("II"), QStringLiteral("1.0"),
                                      QStringLiteral("H"), 1, 2};
        }
        draw.lot.item = QStringLiteral("A-100");
        const records::Appended appended = platform_.store.Append(draw);
        EXPECT_TRUE(appended.record) << appended.error.toStdString();
        return *appended.record;
    }
    // A draw of `sample` from a lot of 500 by `plan`, with `classes`, recorded.
    records::DrawRecord Recorded(std::vector<std::int16_t> sample, records::Plan plan,
                                 std::vector<records::ClassPlan> classes = {}) {
        records::Draw draw;
        draw.drawnAt = QDateTime::currentDateTime();
        draw.lotSize = 500;
        draw.sampleCount = static_cast<int>(sample.size());
        draw.sample = std::move(sample);
        draw.plan = std::move(plan);
        draw.classes = std::move(classes);
        const records::Appended appended = platform_.store.Append(draw);
        EXPECT_TRUE(appended.record) << appended.error.toStdString();
        return appended.record.value_or(records::DrawRecord{});
    }
    void Open(const records::DrawRecord& draw) {
        window_ = std::make_unique<FrmKekka>(platform_.Lend(), draw, nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void Press(Qt::Key key) const { QTest::keyClick(window_->FGkensa, key); }
    QString Verdict() const { return window_->LabelHantei->text(); }

    fakes::Platform platform_;
    std::unique_ptr<FrmKekka> window_;
};

// Space, Enter and a click each toggle the current cell's mark, which shows as ✕; the verdict
// follows the marks by the plan; the result recorded is what the window showed.
TEST_F(FrmKekkaTest, MarksToggleAndTheVerdictFollowsThePlan) {
    Open(Draw());
    EXPECT_EQ(window_->FGkensa->TextMatrix(2, 2), QStringLiteral("460"));
    EXPECT_TRUE(Verdict().contains(QStringLiteral("不適合品数を入力"))) << Verdict();
    Press(Qt::Key_Space);
    EXPECT_EQ(window_->FGkensa->TextMatrix(0, 0), QStringLiteral("✕ 20"));
    EXPECT_TRUE(Verdict().contains(QStringLiteral("不適合品数 1 個　判定 合格（Ac 1、Re 2）")))
        << Verdict();
    Press(Qt::Key_Right);
    Press(Qt::Key_Return);
    EXPECT_TRUE(Verdict().contains(QStringLiteral("判定 不合格"))) << Verdict();
    EXPECT_EQ(window_->TxtFutekigou->text(), QStringLiteral("2"));
    EXPECT_TRUE(window_->TxtFutekigou->isReadOnly()) << "the count is the marks'";
    QTest::mouseClick(
        window_->FGkensa->viewport(), Qt::LeftButton, {},
        window_->FGkensa->visualRect(window_->FGkensa->model()->index(0, 0)).center());
    EXPECT_EQ(window_->FGkensa->TextMatrix(0, 0), QStringLiteral("20"));
    EXPECT_TRUE(Verdict().contains(QStringLiteral("不適合品数 1 個　判定 合格"))) << Verdict();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);  // row 2 holds 21..23 only: an empty cell takes no mark
    Press(Qt::Key_Space);
    EXPECT_TRUE(window_->FGkensa->TextMatrix(2, 4).isEmpty());
    EXPECT_TRUE(window_->OptGoukaku->isEnabled() == false) << "a plan leaves nothing to choose";
    window_->TxtKensasha->setText(QStringLiteral(" 佐藤 "));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text();
    const records::Result& result = window_->Recorded()->result;
    EXPECT_EQ(result.marked, std::vector<std::int16_t>{40});
    EXPECT_EQ(result.nonconforming, 1);
    EXPECT_EQ(result.verdict, records::Verdict::kAccept);
    EXPECT_EQ(result.lot.inspector, QStringLiteral("佐藤"));
    EXPECT_EQ(result.lot.item, QStringLiteral("A-100"));
    EXPECT_EQ(platform_.store.ResultsOf(1)->size(), 1u);
}

// The count is the marks' while there are marks; when the last goes, it is what was typed before
// the first, and nothing is recorded from a count no one gave.
TEST_F(FrmKekkaTest, AnUnmarkedItemNoLongerCounts) {
    const auto click = [this](int row, int column) {
        QTest::mouseClick(
            window_->FGkensa->viewport(), Qt::LeftButton, {},
            window_->FGkensa->visualRect(window_->FGkensa->model()->index(row, column)).center());
    };
    for (const QString& typed : {QString(), QStringLiteral("3")}) {
        Open(Draw());
        window_->TxtFutekigou->setText(typed);
        Press(Qt::Key_Space);
        EXPECT_EQ(window_->TxtFutekigou->text(), QStringLiteral("1"));
        EXPECT_FALSE(window_->CmdNashi->isEnabled());
        Press(Qt::Key_Space);
        EXPECT_EQ(window_->TxtFutekigou->text(), typed);
        EXPECT_FALSE(window_->TxtFutekigou->isReadOnly());
        click(1, 2);
        click(1, 2);
        EXPECT_EQ(window_->TxtFutekigou->text(), typed) << "by the mouse";
        window_->CmdKiroku->click();
        if (typed.isEmpty()) {
            EXPECT_FALSE(window_->Recorded());
            EXPECT_TRUE(window_->LabelRiyuu->text().contains(QStringLiteral("不適合品なし")))
                << window_->LabelRiyuu->text();
            EXPECT_TRUE(Verdict().contains(QStringLiteral("入力してください"))) << Verdict();
        } else {
            ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text();
            EXPECT_EQ(window_->Recorded()->result.nonconforming, 3);
        }
    }
    // A correction that takes away every mark of the result it corrects has no count left.
    const records::DrawRecord marked = Draw();
    Open(marked);
    Press(Qt::Key_Space);
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded());
    Open(marked);
    EXPECT_EQ(window_->TxtFutekigou->text(), QStringLiteral("1"));
    Press(Qt::Key_Space);
    EXPECT_TRUE(window_->TxtFutekigou->text().isEmpty());
    window_->TxtTeisei->setText(QStringLiteral("見直し"));
    window_->CmdKiroku->click();
    EXPECT_FALSE(window_->Recorded());
}

// A lot without a nonconforming item is recorded in one deliberate step, as d = 0.
TEST_F(FrmKekkaTest, NoNonconformingItemIsOneStep) {
    Open(Draw());
    window_->CmdNashi->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text();
    EXPECT_EQ(window_->Recorded()->result.nonconforming, 0);
    EXPECT_TRUE(window_->Recorded()->result.marked.empty());
    EXPECT_EQ(window_->Recorded()->result.verdict, records::Verdict::kAccept);
}

// The draw's own texts stand and those it lacks may be completed, each field by its own text.
TEST_F(FrmKekkaTest, CompletesOnlyTheTextsTheDrawLacks) {
    Open(Draw());  // 品目 A-100, no ロット番号, no 検査者
    EXPECT_TRUE(window_->TxtHinmoku->isReadOnly());
    EXPECT_FALSE(window_->TxtRottoBango->isReadOnly());
    EXPECT_FALSE(window_->TxtKensasha->isReadOnly());
    window_->TxtRottoBango->setText(QStringLiteral("L-9"));
    window_->CmdNashi->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text();
    EXPECT_EQ(window_->Recorded()->result.lot.lot, QStringLiteral("L-9"));
}

// Without a plan: a typed count and the inspector's own verdict. A second result is a
// correction, which opens on the first and is refused without its reason.
TEST_F(FrmKekkaTest, TakesACountTheInspectorsVerdictAndCorrectionsWithAReason) {
    const records::DrawRecord draw = Draw(false);
    Open(draw);
    EXPECT_TRUE(window_->OptGoukaku->isEnabled());
    window_->TxtFutekigou->setFocus();
    QTest::keyClicks(window_->TxtFutekigou, QStringLiteral("24"));
    window_->OptFugoukaku->setChecked(true);
    window_->CmdKiroku->click();
    EXPECT_FALSE(window_->Recorded());
    EXPECT_TRUE(window_->LabelRiyuu->text().contains(QStringLiteral("抜き取り数 23")))
        << window_->LabelRiyuu->text();
    window_->TxtFutekigou->setText(QStringLiteral("3"));
    window_->TxtBikou->setText(QStringLiteral("傷\nあり"));
    window_->CmdKiroku->click();
    EXPECT_TRUE(window_->LabelRiyuu->text().startsWith(QStringLiteral("備考")))
        << window_->LabelRiyuu->text();
    window_->TxtBikou->setText(QStringLiteral("傷"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text();
    EXPECT_EQ(window_->Recorded()->result.verdict, records::Verdict::kReject);
    EXPECT_FALSE(window_->Recorded()->result.judgedBy);

    Open(draw);
    EXPECT_EQ(window_->TxtFutekigou->text(), QStringLiteral("3"));
    EXPECT_TRUE(window_->OptFugoukaku->isChecked());
    EXPECT_TRUE(window_->LabelRireki->text().contains(QStringLiteral("不適合 3 個　不合格")))
        << window_->LabelRireki->text();
    window_->TxtFutekigou->setText(QStringLiteral("0"));
    window_->OptGoukaku->setChecked(true);
    window_->CmdKiroku->click();
    EXPECT_FALSE(window_->Recorded());
    EXPECT_TRUE(window_->LabelRiyuu->text().contains(QStringLiteral("訂正理由")));
    window_->TxtTeisei->setText(QStringLiteral("数え直し"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded());
    const std::vector<records::ResultRecord> results =
        platform_.store.ResultsOf(draw.number).value();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].result.reason, QStringLiteral("数え直し"));
    EXPECT_EQ(results[0].result.nonconforming, 3) << "the corrected result is kept as it was";
    EXPECT_TRUE(platform_.store.Verify().Holds());
}

// A correction of a lot its plan judged: the inspector's own verdict, greyed, shows neither
// choice, for it is not what counts; the verdict line says what does.
TEST_F(FrmKekkaTest, ShowsOnlyThePlansVerdictWhileCorrecting) {
    const records::DrawRecord draw = Draw();
    Open(draw);
    window_->TxtFutekigou->setText(QStringLiteral("0"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text().toStdString();
    Open(draw);
    EXPECT_FALSE(window_->OptGoukaku->isEnabled());
    EXPECT_FALSE(window_->OptGoukaku->isChecked());
    EXPECT_FALSE(window_->OptFugoukaku->isChecked());
    EXPECT_TRUE(Verdict().contains(QStringLiteral("判定 合格"))) << Verdict().toStdString();
}

// A lot of two classes: a count for each, each judged by its class's plan, the lot only when
// every class is accepted; marks show the items, never set a class's count.
TEST_F(FrmKekkaTest, JudgesEachClassByItsOwnPlan) {
    Open(Recorded(
        {12, 40, 250, 300, 499},
        records::Plan{QStringLiteral("II"), {}, QStringLiteral("H"), std::nullopt, std::nullopt},
        {{QStringLiteral("重欠点"),
          records::Plan{QStringLiteral("II"), QStringLiteral("0.65"), QStringLiteral("B"), 0, 1},
          5,
          {}},
         {QStringLiteral("軽欠点"),
          records::Plan{QStringLiteral("II"), QStringLiteral("15"), QStringLiteral("B"), 1, 2,
                        core::Severity::kNormal, core::Measure::kNonconformities},
          3,
          {40, 250, 499}}}));
    ASSERT_EQ(window_->TxtKubun.size(), 2u);
    // The smaller class says which of the drawn items are its own.
    const auto* items = window_->findChild<QLabel*>(QStringLiteral("LabelKubun2"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->text(), QStringLiteral("軽欠点の判定に使う番号：40 250 499"));
    EXPECT_FALSE(window_->findChild<QLabel*>(QStringLiteral("LabelKubun1")));
    EXPECT_TRUE(window_->TxtFutekigou->isReadOnly());
    EXPECT_EQ(Verdict(), QStringLiteral("欠点の区分ごとの数を入力してください"));
    Press(Qt::Key_Space);  // 12 marked: an item with a defect, of whichever class
    window_->TxtKubun[0]->setText(QStringLiteral("0"));
    window_->TxtKubun[1]->setText(QStringLiteral("2"));
    EXPECT_EQ(Verdict(), QStringLiteral("重欠点 0 個 合格、軽欠点 2 個 不合格　→ ロット 不合格"));
    EXPECT_EQ(window_->TxtFutekigou->text(), QStringLiteral("2"));
    window_->TxtKubun[1]->setText(QStringLiteral("1"));
    EXPECT_EQ(Verdict(), QStringLiteral("重欠点 0 個 合格、軽欠点 1 個 合格　→ ロット 合格"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text().toStdString();
    const records::Result& result = window_->Recorded()->result;
    EXPECT_EQ(result.verdict, records::Verdict::kAccept);
    EXPECT_EQ(result.nonconforming, 1);
    EXPECT_EQ(result.marked, std::vector<std::int16_t>{12});
    ASSERT_EQ(result.counts.size(), 2u);
    EXPECT_EQ(result.counts[1].nonconforming, 1);
    EXPECT_TRUE(platform_.store.Verify().Holds());
}

// Nonconformities are typed: an item may carry several, and marks do not count them.
TEST_F(FrmKekkaTest, CountsNonconformitiesAsTyped) {
    Open(Recorded({12, 40, 250},
                  records::Plan{QStringLiteral("II"), QStringLiteral("40"), QStringLiteral("A"), 2,
                                3, core::Severity::kNormal, core::Measure::kNonconformities}));
    Press(Qt::Key_Space);
    EXPECT_FALSE(window_->TxtFutekigou->isReadOnly());
    window_->TxtFutekigou->setText(QStringLiteral("5"));
    EXPECT_EQ(Verdict(), QStringLiteral("不適合数 5 個　判定 不合格（Ac 2、Re 3）"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text().toStdString();
    EXPECT_EQ(window_->Recorded()->result.nonconforming, 5);
    EXPECT_EQ(window_->Recorded()->result.marked, std::vector<std::int16_t>{12});
}

// A double plan (0/2; 1/2): the first sample's d between Ac1 and Re1 asks for the second, which
// is judged on the count of both, the first's as recorded.
TEST_F(FrmKekkaTest, JudgesADoublePlanSampleBySample) {
    records::Plan twice{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 0, 2};
    twice.acceptance2 = 1;
    twice.rejection2 = 2;
    const records::DrawRecord first = Recorded({12, 40, 250}, twice);
    Open(first);
    Press(Qt::Key_Space);
    EXPECT_TRUE(Verdict().startsWith(
        QStringLiteral("不適合品数 1 個　判定 第 2 サンプルへ（Ac1 0、Re1 2）。記録すると")))
        << Verdict().toStdString();
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text().toStdString();
    EXPECT_EQ(window_->Recorded()->result.verdict, records::Verdict::kSecondSample);
    records::Draw drawn =
        records::SecondSampleDraw({first, window_->Recorded()}, records::Origin::kInputWindow);
    const records::Appended second = platform_.store.Append(drawn);
    ASSERT_TRUE(second.record) << second.error.toStdString();
    Open(*second.record);
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("記録 1 の第 2 サンプル")))
        << window_->windowTitle().toStdString();
    window_->TxtFutekigou->setText(QStringLiteral("1"));
    EXPECT_EQ(Verdict(), QStringLiteral("不適合品数 1 個（第 1 サンプルと合わせて 2 個）　"
                                        "判定 不合格（Ac2 1、Re2 2）"));
    window_->TxtFutekigou->setText(QStringLiteral("0"));
    window_->CmdKiroku->click();
    ASSERT_TRUE(window_->Recorded()) << window_->LabelRiyuu->text().toStdString();
    EXPECT_EQ(window_->Recorded()->result.verdict, records::Verdict::kAccept);
    EXPECT_EQ(window_->Recorded()->result.firstCount, 1);
    EXPECT_TRUE(platform_.store.Verify().Holds());
}

}  // namespace
