// GoogleTest inside a QApplication; the windows run on the offscreen platform unless the
// environment names another.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/fakes/scratch_settings.h"
#include "ui/appearance.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const fakes::ScratchSettings settings;
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
