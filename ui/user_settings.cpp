#include "ui/user_settings.h"

#include <QTemporaryDir>

#include "settings/settings_files.h"

namespace ui {

namespace {

// A folder made before the settings that live in it, and gone with them.
struct ScratchFolder {
    QTemporaryDir folder;
};

// Settings kept for as long as they live, in a scratch folder: where the settings file cannot be
// read, the windows still work, and remember nothing.
class ScratchSettings final : private ScratchFolder, public QSettings {
public:
    ScratchSettings()
        : QSettings(folder.filePath(QStringLiteral("tolbek.conf")), QSettings::IniFormat) {}
};

}  // namespace

std::unique_ptr<QSettings> UserSettings() {
    if (const QString unreadable = settings::UnreadableSettingsFile(); !unreadable.isEmpty()) {
        qWarning("%s", qUtf8Printable(settings::PassedOver(unreadable)));
        return std::make_unique<ScratchSettings>();
    }
    const QStringList files = settings::SettingsFiles();
    if (files.isEmpty()) return std::make_unique<ScratchSettings>();
    return std::make_unique<QSettings>(files.first(), QSettings::IniFormat);
}

}  // namespace ui
