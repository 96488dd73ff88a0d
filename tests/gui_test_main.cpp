// GoogleTest inside a QApplication; the windows run on the offscreen platform unless the
// environment names another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "tests/fakes/scratch_settings.h"
#include "tests/test_exit.h"
#include "ui/appearance.h"

namespace {

// A test whose modal window was never answered (its answer failed, or waited for a state that
// never came) would wait in exec() until CTest gives up: past a deadline, the modal windows are
// closed and the test fails, saying why.
class ModalWatchdog final : public ::testing::EmptyTestEventListener {
public:
    ModalWatchdog() {
        timer_.setSingleShot(true);
        timer_.setInterval(kDeadlineMs);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            bool closed = false;
            while (QWidget* modal = QApplication::activeModalWidget()) {
                closed = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                } else {
                    modal->close();
                }
                if (QApplication::activeModalWidget() == modal) break;  // it would not close
            }
            if (closed)
                ADD_FAILURE() << "a modal window was still open after " << kDeadlineMs / 1000
                              << " s: closed, so that the test fails instead of hanging";
        });
    }
    void OnTestStart(const ::testing::TestInfo&) override { timer_.start(); }
    void OnTestEnd(const ::testing::TestInfo&) override { timer_.stop(); }

private:
    static constexpr int kDeadlineMs = 120000;
    QTimer timer_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const fakes::ScratchSettings settings;
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest's listeners from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalWatchdog);
    const int status = RUN_ALL_TESTS();
    // What a window closed by a test still reads in the background ends before the application.
    QThreadPool::globalInstance()->waitForDone();
    return tests::Finished(status);
}
