#include "signature_window/frm_shomei.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"

namespace {

class FrmShomeiTest : public ::testing::Test {
protected:
    void SetUp() override {
        records::Draw draw;
        draw.drawnAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        draw.lotSize = 100;
        draw.sampleCount = 3;
        draw.sample = {5, 17, 60};
        ASSERT_TRUE(platform_.store.Append(draw).record);  // record 1
        records::Result result;
        result.drawNumber = 1;
        result.judgedAt = draw.drawnAt;
        result.verdict = records::Verdict::kAccept;
        result.lot.inspector = QStringLiteral("佐藤");
        const auto judged = platform_.store.Append(result);  // record 2
        ASSERT_TRUE(judged.record) << judged.error.toStdString();
        result_ = *judged.record;
    }
    void Open() {
        window_ = std::make_unique<FrmShomei>(platform_.Lend(), result_, nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // Signs as `login` with `password`, meaning `meaning`, under `name`.
    void Sign(records::Meaning meaning, const QString& name, const QString& login,
              const QString& password) {
        Open();
        window_->CboImi->setCurrentIndex(window_->CboImi->findData(static_cast<int>(meaning)));
        window_->TxtAccount->setText(login);
        window_->TxtShimei->setText(name);
        window_->TxtPassword->setText(password);
        window_->CmdShomei->click();
    }
    std::vector<records::SignatureRecord> Signed() const {
        return platform_.store.SignaturesOf(result_.number).value();
    }

    fakes::Platform platform_;
    records::ResultRecord result_;
    std::unique_ptr<FrmShomei> window_;
};

// The result is shown, the session's account offered; a wrong password signs nothing and asks
// again, the right one records the signature with the account proved, its meaning and name.
TEST_F(FrmShomeiTest, SignsOnlyOnceTheAccountIsProved) {
    const QString me = platform_.reauthentication.SessionLogin();
    Open();
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("記録 2")))
        << window_->LabelKekka->text();
    EXPECT_EQ(window_->TxtAccount->text(), me);
    EXPECT_EQ(window_->TxtPassword->echoMode(), QLineEdit::Password);
    Sign(records::Meaning::kPerformed, QStringLiteral("佐藤 一郎"), me, QStringLiteral("wrong"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->LabelShomei->text().contains(QStringLiteral("パスワードが違います")))
        << window_->LabelShomei->text();
    EXPECT_TRUE(window_->TxtPassword->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window_->TxtPassword);
    EXPECT_TRUE(Signed().empty());
    window_->TxtPassword->setText(QStringLiteral("pw-") + me);
    window_->CmdShomei->click();
    EXPECT_FALSE(window_->isVisible()) << window_->LabelShomei->text();
    const auto signatures = Signed();
    ASSERT_EQ(signatures.size(), 1U);
    EXPECT_EQ(signatures[0].signature.meaning, records::Meaning::kPerformed);
    EXPECT_EQ(signatures[0].signature.name, QStringLiteral("佐藤 一郎"));
    EXPECT_EQ(signatures[0].signature.signer,
              QString::fromStdString(records::plain::files::Account()));
    EXPECT_EQ(signatures[0].signature.entryHash, result_.hash);
    // The next time this account signs, its name is offered.
    Open();
    EXPECT_EQ(window_->TxtShimei->text(), QStringLiteral("佐藤 一郎"));
}

// 承認 by the account that did the work is refused in words, by another account recorded; the
// approver's own name is offered for the approver, not the inspector's.
TEST_F(FrmShomeiTest, ApprovesOnlyUnderAnotherAccount) {
    const QString me = platform_.reauthentication.SessionLogin();
    Sign(records::Meaning::kApproved, QStringLiteral("佐藤 一郎"), me, QStringLiteral("pw-") + me);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->LabelShomei->text().contains(QStringLiteral("別のアカウント")))
        << window_->LabelShomei->text();
    EXPECT_TRUE(Signed().empty());
    Sign(records::Meaning::kApproved, QStringLiteral("鈴木 花子"), QStringLiteral("suzuki"),
         QStringLiteral("pw-suzuki"));
    EXPECT_FALSE(window_->isVisible()) << window_->LabelShomei->text();
    ASSERT_EQ(Signed().size(), 1U);
    EXPECT_EQ(Signed()[0].signature.signer, QStringLiteral("2000 suzuki"));
    Open();
    EXPECT_NE(window_->TxtShimei->text(), QStringLiteral("鈴木 花子"));
    window_->TxtAccount->setText(QString());
    QTest::keyClicks(window_->TxtAccount, QStringLiteral("suzuki"));
    EXPECT_EQ(window_->TxtShimei->text(), QStringLiteral("鈴木 花子"));
}

// Without a name nothing is asked of the system.
TEST_F(FrmShomeiTest, AsksForTheNameFirst) {
    Sign(records::Meaning::kChecked, QStringLiteral("　"), QStringLiteral("suzuki"),
         QStringLiteral("pw-suzuki"));
    EXPECT_TRUE(window_->LabelShomei->text().contains(QStringLiteral("氏名を入力してください")))
        << window_->LabelShomei->text();
    EXPECT_EQ(QApplication::focusWidget(), window_->TxtShimei);
    EXPECT_TRUE(platform_.reauthentication.asked.empty());
}

}  // namespace
