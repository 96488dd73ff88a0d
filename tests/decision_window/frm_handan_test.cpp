#include "decision_window/frm_handan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "tests/qt_print.h"
#include "ui/user_settings.h"

namespace {

const records::SeriesKey kSeries{QStringLiteral("A-100"), QStringLiteral("II"),
                                 QStringLiteral("1.0")};

class FrmHandanTest : public ::testing::Test {
protected:
    // The window for `decision` on a series in `state`, as the plan window opens it.
    void Open(core::Decision decision, core::SchemeState state, bool shared) {
        core::SchemeStatus status;
        status.state = state;
        window_ =
            std::make_unique<FrmHandan>(StorePath(), kSeries, status, shared, decision, nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    std::vector<records::DecisionRecord> Recorded() const {
        return records::RecordStore(StorePath()).Decisions().value();
    }
    QString StorePath() const { return folder_.filePath(QStringLiteral("records.sqlite3")); }

    QTemporaryDir folder_;
    std::unique_ptr<FrmHandan> window_;
};

// Who and why are asked for, each in its own words, and nothing is recorded without both.
TEST_F(FrmHandanTest, RecordsADecisionOnlyWithWhoAndWhy) {
    struct Case {
        const char* inspector;
        const char* reason;
        const char* said;
        QLineEdit* FrmHandan::*focused;
    };
    for (const Case& c :
         {Case{"", "新しい供給者", "検査者を入力してください", &FrmHandan::TxtKensasha},
          Case{"品質課 田中", "　", "理由を入力してください", &FrmHandan::TxtRiyuu},
          Case{"品質課\u200b田中", "新しい供給者", "検査者", &FrmHandan::TxtKensasha}}) {
        Open(core::Decision::kTighten, core::SchemeState::kNormal, false);
        window_->TxtKensasha->setText(QString::fromUtf8(c.inspector));
        window_->TxtRiyuu->setText(QString::fromUtf8(c.reason));
        window_->CmdKiroku->click();
        EXPECT_TRUE(window_->LabelRiyuu->text().contains(QString::fromUtf8(c.said)))
            << c.inspector << " / " << c.reason << ": " << window_->LabelRiyuu->text();
        EXPECT_EQ(QApplication::focusWidget(), (*window_).*c.focused) << c.said;
        EXPECT_TRUE(window_->isVisible());
        EXPECT_TRUE(Recorded().empty());
    }
    window_->TxtKensasha->setText(QStringLiteral("品質課 田中"));
    window_->TxtRiyuu->setText(QStringLiteral("新しい供給者"));
    window_->CmdKiroku->click();
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    const std::vector<records::DecisionRecord> recorded = Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    const records::SchemeDecision& decision = recorded[0].decision;
    EXPECT_EQ(decision.decision, core::Decision::kTighten);
    EXPECT_EQ(records::SeriesKey({decision.item, decision.level, decision.aql}), kSeries);
    EXPECT_EQ(decision.inspector, QStringLiteral("品質課 田中"));
    EXPECT_EQ(decision.reason, QStringLiteral("新しい供給者"));
}

// A decision the series does not allow is refused with the store's reason, unless the series is
// a shared ledger's, whose state the window was opened with.
TEST_F(FrmHandanTest, IsCheckedAgainstTheSeriesItWasOpenedFor) {
    for (const bool shared : {false, true}) {
        Open(core::Decision::kResume, core::SchemeState::kDiscontinued, shared);
        window_->TxtKensasha->setText(QStringLiteral("品質課 田中"));
        window_->TxtRiyuu->setText(QStringLiteral("原因を取り除いた"));
        window_->CmdKiroku->click();
        EXPECT_EQ(Recorded().size(), shared ? 1u : 0u) << shared;
        if (!shared) {
            EXPECT_TRUE(
                window_->LabelRiyuu->text().startsWith(QStringLiteral("記録できませんでした：")))
                << window_->LabelRiyuu->text();
        }
    }
}

// The inspector of the last lot is offered, and the reason is where typing starts.
TEST_F(FrmHandanTest, OffersTheLastInspector) {
    ui::UserSettings()->setValue(QStringLiteral("lot/inspector"), QStringLiteral("佐藤"));
    Open(core::Decision::kTighten, core::SchemeState::kNormal, false);
    EXPECT_EQ(window_->TxtKensasha->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(QApplication::focusWidget(), window_->TxtRiyuu);
    ui::UserSettings()->remove(QStringLiteral("lot/inspector"));
}

}  // namespace
