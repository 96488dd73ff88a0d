#pragma once

// Settings the windows keep go to a scratch folder for as long as this lives, never the user's
// own: a test, a benchmark or a picture must not change them, nor push to the user's ledger.

#include <QFile>
#include <QTemporaryDir>

namespace fakes {

class ScratchSettings final {
public:
    // The variables the settings files are found by (settings/settings_files.h), Linux's and
    // Windows'.
    ScratchSettings() {
        for (const char* variable : {"XDG_CONFIG_HOME", "APPDATA", "ProgramData"})
            qputenv(variable, QFile::encodeName(folder_.path()));
    }

private:
    QTemporaryDir folder_;
};

}  // namespace fakes
