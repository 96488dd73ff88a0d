#include <QApplication>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>

#include "main_window/frm_main.h"
#include "records/record_store.h"
#include "ui/appearance.h"
#include "ui/desktop_platform.h"
#include "ui/desktop_record_output.h"

namespace {

// Qt ends the process when no platform could be started (no display, or one that cannot be
// reached) with advice to reinstall, which misleads: say what is missing instead.
void NoDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    std::fputs(
        "表示先のディスプレイが見つかりません。Tolbek はデスクトップ（X11 または "
        "Wayland）の中で、\n"
        "または \"ssh -X\" で接続して起動するか、DISPLAY に動いている X サーバーを指定してください"
        "（例: DISPLAY=:0）。\n"
        "No display was found. Start Tolbek inside a desktop session (X11 or Wayland), connect "
        "with\n"
        "\"ssh -X\", or point DISPLAY at a running X server (for example DISPLAY=:0).\n",
        stderr);
    std::_Exit(1);
}

// The program, all of it destroyed when this returns.
int Run(int argc, char* argv[]) {
    // Where both are there, a Wayland that cannot be reached falls back to X.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    }
    const QtMessageHandler standardHandler = qInstallMessageHandler(NoDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(standardHandler);
    QApplication::setApplicationName(QStringLiteral("tolbek"));  // the records' folder
    QApplication::setApplicationVersion(QStringLiteral(TOLBEK_VERSION));
    ui::PrepareApplication(application);

    ui::DesktopMessageBoxes messageBoxes;
    ui::DesktopLockStates lockStates;
    ui::DesktopHelpViewer helpViewer;
    ui::LockFileGuard instanceGuard;
    ui::DesktopRecordOutput recordOutput(messageBoxes);
    ui::DesktopReauthentication reauthentication;
    records::RecordStore store(records::RecordStore::DefaultPath());
    const ui::Platform platform{messageBoxes, lockStates,       helpViewer, instanceGuard,
                                recordOutput, reauthentication, store};

    FrmMain frmMain(platform);
    if (!frmMain.Load()) return 0;
    frmMain.show();
    const int status = QApplication::exec();
    // What a closed window still reads in the background (a page of the ledger, its check) ends
    // before the application it reads with.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    ui::EndProcess(Run(argc, argv));
}
