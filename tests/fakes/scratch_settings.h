#pragma once

// Settings the windows keep go to a scratch folder for as long as this lives, never the user's
// own: a test, a benchmark or a picture must not change them, nor push to the user's ledger.

#include <QFile>
#include <QTemporaryDir>

namespace fakes {

class ScratchSettings final {
public:
    ScratchSettings() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.path())); }

private:
    QTemporaryDir folder_;
};

}  // namespace fakes
