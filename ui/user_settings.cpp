#include "ui/user_settings.h"

namespace ui {

std::unique_ptr<QSettings> UserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("tolbek"), QStringLiteral("tolbek"));
}

}  // namespace ui
