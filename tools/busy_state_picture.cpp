// Draws the input window in its busy state into a PNG: the state lasts only as long as a run,
// too short to catch from outside, so the picture is taken from inside, during the draw.
//   busy_state_picture OUTPUT.png

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "main_window/frm_main.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/scratch_settings.h"
#include "ui/appearance.h"

int main(int argc, char* argv[]) {
    const fakes::ScratchSettings settings;
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    if (argc != 2) return 2;
    fakes::Platform platform;
    FrmMain window(platform.Lend());
    window.Load();
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("TxtKensa"))->setText(QStringLiteral("32736"));
    window.findChild<QLineEdit*>(QStringLiteral("TxtNukitori"))->setText(QStringLiteral("1000"));

    bool saved = false;
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("PBarSyori"));
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (value != 4) return;
        // The run paints its busy state once it has lasted a frame, and its progress at most
        // once a frame, holding updates off between; the picture wants them as a slow run
        // shows them.
        window.centralWidget()->setUpdatesEnabled(true);
        progress->setUpdatesEnabled(true);
        saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
    });
    // The result window, once it is up: the run processes events before it opens.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* result = QApplication::activeModalWidget()) result->close();
    });
    closer.start(10);
    window.findChild<QPushButton*>(QStringLiteral("CmdRnd"))->click();
    return saved ? 0 : 1;
}
