#include <QApplication>

#include "app/desktop_platform.h"
#include "main_window/frm_main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);

    app::DesktopMessageBoxes messageBoxes;
    app::DesktopLockStates lockStates;
    app::DesktopHelpViewer helpViewer;
    app::LockFileGuard instanceGuard;
    const app::Platform platform{messageBoxes, lockStates, helpViewer, instanceGuard};

    FrmMain frmMain(platform);
    if (!frmMain.Load()) return 0;
    frmMain.show();
    return QApplication::exec();
}
