#include "history_window/frm_rireki.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "main_window/frm_main.h"
#include "result_window/flex_grid.h"
#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"

namespace {

class FrmRirekiTest : public ::testing::Test {
protected:
    // Records 1, 2 and 3 hold samples {1, 2}, {2, 3, 4} and {3, ..., 6}.
    void AppendThree() {
        for (std::int16_t n = 2; n <= 4; ++n) {
            records::Draw draw;
            draw.drawnAt = QDateTime::currentDateTime();
            draw.lotSize = 100;
            draw.sampleCount = n;
            for (std::int16_t k = 0; k < n; ++k)
                draw.sample.push_back(static_cast<std::int16_t>(n - 1 + k));
            ASSERT_TRUE(platform_.store.Append(draw).record);
        }
    }
    void Open() {
        window_ = std::make_unique<FrmRireki>(platform_.Lend(), nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    QStringList SampleShown() const {
        QStringList shown;
        for (int column = 0; column < 10; ++column) {
            const QString text = window_->FGkekka->TextMatrix(0, column);
            if (!text.isEmpty()) shown << text;
        }
        return shown;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }

    fakes::Platform platform_;
    std::unique_ptr<FrmRireki> window_;
};

TEST_F(FrmRirekiTest, ListsNewestFirstAndShowsTheChosenSample) {
    AppendThree();
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->index(0, 0).data().toInt(), 3);
    EXPECT_EQ(list->index(2, 0).data().toInt(), 1);
    EXPECT_EQ(list->index(0, 4).data().toString(), QStringLiteral("入力画面"));
    EXPECT_EQ(QApplication::focusWidget(), window_->GridRireki);
    EXPECT_EQ(SampleShown(), QStringList({"3", "4", "5", "6"}));
    EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral("記録番号 3")));

    Press(Qt::Key_Down);
    EXPECT_EQ(SampleShown(), QStringList({"2", "3", "4"}));
    Press(Qt::Key_P, Qt::ControlModifier);  // from the list
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window_->FGkekka);
    Press(Qt::Key_S, Qt::ControlModifier);  // from the sample
    ASSERT_EQ(platform_.recordOutput.printed.size(), 1u);
    ASSERT_EQ(platform_.recordOutput.saved.size(), 1u);
    EXPECT_EQ(platform_.recordOutput.printed[0].number, 2);
    EXPECT_EQ(platform_.recordOutput.saved[0].number, 2);

    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text() ==
               QStringLiteral("全 3 件の記録が元のままです（改変・削除・入れ替えなし）");
    }));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(FrmRirekiTest, SaysWhichRecordNoLongerHolds) {
    AppendThree();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {platform_.store.Path(), QStringLiteral("DELETE FROM draws WHERE number = 2")});
    ASSERT_TRUE(sqlite.waitForFinished());
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text().startsWith(
            QStringLiteral("記録番号 3 が元の記録と一致しません"));
    })) << window_->LabelKensyo->text();
}

TEST_F(FrmRirekiTest, SaysSoWhenThereAreNoRecords) {
    Open();
    EXPECT_EQ(window_->GridRireki->model()->rowCount(), 0);
    EXPECT_EQ(window_->LabelKensyo->text(), QStringLiteral("記録はまだありません"));
    EXPECT_FALSE(QFile::exists(platform_.store.Path())) << "looking created the store";
}

TEST_F(FrmRirekiTest, OpensFromTheInputWindowsMenu) {
    FrmMain main(platform_.Lend());
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    bool opened = false;
    QTimer poll;  // until the modal window is up, then closes it
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* history = qobject_cast<FrmRireki*>(QApplication::activeModalWidget())) {
            opened = true;
            history->close();
        }
    });
    poll.start(10);
    QTest::keyClick(main.windowHandle(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(opened);
}

}  // namespace
