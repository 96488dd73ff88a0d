#pragma once

// A loaded, shown and active input window over a fake platform. Keys go to the window, which
// routes them to its focus widget as a user's keys would go.

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "main_window/frm_main.h"
#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/shared_values.h"

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Kensa.Clear();
        Nukitori.Clear();
        window_ = std::make_unique<FrmMain>(platform_.Lend());
        ASSERT_TRUE(window_->Load());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    template <typename Widget>
    Widget* Find(const char* name) const {
        auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Type(const QString& text) const {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, window_->windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }

    fakes::Platform platform_;
    std::unique_ptr<FrmMain> window_;
};
