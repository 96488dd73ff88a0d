#pragma once

// The real platform: Qt's message boxes, the lock states from Xkb (X11) or GetKeyState
// (Windows), the desktop's opener for text files, and a per-user lock file.

#include <QLockFile>
#include <memory>

#include "app/platform.h"

namespace app {

class DesktopMessageBoxes final : public MessageBoxes {
public:
    void Critical(QWidget* parent, const QString& text, const QString& title) override;
};

class DesktopLockStates final : public LockStates {
public:
    std::optional<bool> CapsLock() const override;
    std::optional<bool> NumLock() const override;
};

class DesktopHelpViewer final : public HelpViewer {
public:
    bool Open(const QString& fileName) override;
};

// A lock file in the user's runtime folder: creating it is atomic, so of two copies started at
// once exactly one wins, and a lock left by a crashed copy is taken over because its process is
// gone.
class LockFileGuard final : public InstanceGuard {
public:
    Status Claim() override;
    QString ErrorText() const override;

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace app
