#include "plan_window/frm_hoshiki.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "tests/qt_print.h"

namespace {

class FrmHoshikiTest : public ::testing::Test {
protected:
    void Open(const QString& lotSizeText) {
        window_ = std::make_unique<FrmHoshiki>(lotSizeText, nullptr);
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
    ASSERT_TRUE(window_->Chosen());
    EXPECT_EQ(window_->Chosen()->lot, (records::Lot{QStringLiteral("A-100"), QStringLiteral("L-7"),
                                                    QStringLiteral("佐藤")}));

    Open(QStringLiteral("800"));
    EXPECT_EQ(window_->TxtHinmoku->text(), QStringLiteral("A-100"));
    EXPECT_EQ(window_->TxtKensasha->text(), QStringLiteral("佐藤"));
    EXPECT_TRUE(window_->TxtRottoBango->text().isEmpty());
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

INSTANTIATE_TEST_SUITE_P(
    Plans, RefusalTest,
    ::testing::Values(Refusal{"WholeLot", "2", "III", "全数検査のため"},
                      Refusal{"MoreThanAThousand", "600000", "III", "サンプルの大きさ 2000 個は"},
                      Refusal{"LotAboveTheToolsLimit", "50000", "II", "ロットの大きさ 50000 個は"},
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

}  // namespace
