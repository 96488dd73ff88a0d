#pragma once

// Stand-ins for the platform: message boxes are recorded instead of shown, so no test blocks on
// one; lock states are set by the test; help opening is recorded, and fails when told to.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ui/platform.h"

namespace fakes {

struct ShownBox {
    QString text;
    QString title;  // as the box shows it, the application title when none was named
};

class MessageBoxes final : public ui::MessageBoxes {
public:
    void Critical(QWidget*, const QString& text, const QString& title) override {
        shown.push_back({text, title.isEmpty() ? ui::ApplicationTitle() : title});
    }
    std::vector<ShownBox> shown;
};

class LockStates final : public ui::LockStates {
public:
    std::optional<bool> CapsLock() const override { return capsLock; }
    std::optional<bool> NumLock() const override { return numLock; }
    std::optional<bool> capsLock = false;
    std::optional<bool> numLock = true;
};

class HelpViewer final : public ui::HelpViewer {
public:
    void Open(const QString& fileName, std::function<void()> failed) override {
        opened << fileName;
        if (fails) failed();
        laterFailure = std::move(failed);
    }
    QStringList opened;
    bool fails = false;                 // at once
    std::function<void()> laterFailure;  // a test may call it as a viewer failing later would
};

class InstanceGuard final : public ui::InstanceGuard {
public:
    Status Claim() override { return status; }
    QString ErrorText() const override { return QStringLiteral("lock folder is read-only"); }
    Status status = Status::kOnlyCopy;
};

// One of each, lent to the window under test.
struct Platform {
    MessageBoxes messageBoxes;
    LockStates lockStates;
    HelpViewer helpViewer;
    InstanceGuard instanceGuard;
    ui::Platform Lend() { return {messageBoxes, lockStates, helpViewer, instanceGuard}; }
};

}  // namespace fakes
