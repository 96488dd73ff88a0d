#pragma once

// What the windows need from the operating system, behind small interfaces so that the windows'
// code is the same on every platform and tests can stand in for each piece.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "records/fallible.h"
#include "records/lot_series.h"

class QWidget;

namespace records {
class RecordStore;
}  // namespace records

namespace ui {

// The title of every message box that names none of its own.
inline QString ApplicationTitle() {
    return QStringLiteral("Tolbek");
}

// Every box of the tool: the critical icon, one OK button, and the application title when the
// caller names none. Returns when the user has closed it.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void Critical(QWidget* parent, const QString& text, const QString& title = {}) = 0;
};

// The keyboard lock states, or nothing where the platform cannot tell. Where the platform says
// when they change, Watch calls `changed` each time and returns true; elsewhere it returns false
// and the caller has to look again now and then. An empty `changed` ends the watching.
class LockStates {
public:
    virtual ~LockStates() = default;
    virtual std::optional<bool> CapsLock() const = 0;
    virtual std::optional<bool> NumLock() const = 0;
    virtual bool Watch(std::function<void()> changed) = 0;
};

// Starts the platform's plain-text viewer on a file of the current directory without waiting.
// When the viewer cannot show the file (no viewer, the file unreadable, the viewer failing),
// failed is called, at once or later from the event loop, so that the caller can show it itself.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void Open(const QString& fileName, std::function<void()> failed) = 0;
};

// Tells whether another copy of the program is running for this user.
class InstanceGuard {
public:
    enum class Status { kOnlyCopy, kAnotherCopyRunning, kFailed };
    virtual ~InstanceGuard() = default;
    virtual Status Claim() = 0;
    virtual QString ErrorText() const = 0;  // why Claim failed
};

// A draw and its newest result on paper or in a file: the print preview with the print dialog,
// and the save dialog with the writing of the file. Each returns when the user has finished with
// its dialog.
class RecordOutput {
public:
    virtual ~RecordOutput() = default;
    virtual void Print(QWidget* parent, const records::InspectedDraw& lot) = 0;
    virtual void Save(QWidget* parent, const records::InspectedDraw& lot) = 0;
    // Lots, one row each, as a CSV file.
    virtual void SaveLots(QWidget* parent, const std::vector<records::InspectedDraw>& lots) = 0;
    // Lots and decisions (a day's, a series') as a list on paper, under `title`.
    virtual void PrintList(QWidget* parent, const QString& title,
                           const std::vector<records::SeriesEntry>& entries) = 0;
};

// Proves again who is at the keyboard before a signature: the account `login` by its password,
// the way the system proves it (PAM's service "tolbek", a Windows logon).
class Reauthentication {
public:
    virtual ~Reauthentication() = default;
    // The login name of the session's own account.
    virtual QString SessionLogin() const = 0;
    // The account proved, as entries name accounts ("1001 suzuki"); or why not, for the user.
    virtual records::Fallible<QString> Proved(const QString& login, const QString& password) = 0;
};

struct Platform {
    MessageBoxes& messageBoxes;
    LockStates& lockStates;
    HelpViewer& helpViewer;
    InstanceGuard& instanceGuard;
    RecordOutput& recordOutput;
    Reauthentication& reauthentication;
    records::RecordStore& store;  // a real file everywhere, a scratch one in tests
};

}  // namespace ui
