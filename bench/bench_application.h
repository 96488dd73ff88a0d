#pragma once

// The application of a window benchmark, on the Qt platform it names, prepared as the tool
// prepares its own, with its settings in a scratch folder so that none reaches the user's.

#include <QApplication>

#include "tests/fakes/scratch_settings.h"
#include "ui/appearance.h"

class BenchApplication final {
public:
    BenchApplication(int& argc, char** argv, const char* platform)
        : application_(OnPlatform(argc, platform), argv) {
        ui::PrepareApplication(application_);
    }

private:
    static int& OnPlatform(int& argc, const char* platform) {
        qputenv("QT_QPA_PLATFORM", platform);
        return argc;
    }

    fakes::ScratchSettings settings_;
    QApplication application_;
};
