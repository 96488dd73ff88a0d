#pragma once

// Stand-ins for the platform: message boxes are recorded instead of shown, so no test blocks on
// one; lock states are set by the test; help opening is recorded, and fails when told to;
// printing and saving are recorded. The record store is the real one, on a scratch file.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "records/plain/files.h"
#include "records/record_store.h"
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
    bool Watch(std::function<void()> whenChanged) override {
        changed = std::move(whenChanged);
        return tells;
    }
    std::optional<bool> capsLock = false;
    std::optional<bool> numLock = true;
    bool tells = true;              // whether the platform says when they change
    std::function<void()> changed;  // what to call when a test changes them
};

class HelpViewer final : public ui::HelpViewer {
public:
    void Open(const QString& fileName, std::function<void()> failed) override {
        opened << fileName;
        if (fails) failed();
        laterFailure = std::move(failed);
    }
    QStringList opened;
    bool fails = false;                  // at once
    std::function<void()> laterFailure;  // a test may call it as a viewer failing later would
};

class InstanceGuard final : public ui::InstanceGuard {
public:
    Status Claim() override { return status; }
    QString ErrorText() const override { return QStringLiteral("lock folder is read-only"); }
    Status status = Status::kOnlyCopy;
};

// What would have been printed and saved.
class RecordOutput final : public ui::RecordOutput {
public:
    void Print(QWidget*, const records::InspectedDraw& lot) override { printed.push_back(lot); }
    void Save(QWidget*, const records::InspectedDraw& lot) override { saved.push_back(lot); }
    void SaveLots(QWidget*, const std::vector<records::InspectedDraw>& lots) override {
        savedLists.push_back(lots);
    }
    void PrintList(QWidget*, const QString& title,
                   const std::vector<records::SeriesEntry>& entries) override {
        printedLists.push_back({title, entries});
    }
    struct PrintedList {
        QString title;
        std::vector<records::SeriesEntry> entries;
    };
    std::vector<PrintedList> printedLists;
    std::vector<records::InspectedDraw> printed;
    std::vector<records::InspectedDraw> saved;
    std::vector<std::vector<records::InspectedDraw>> savedLists;
};

// Proves an account whose password is "pw-" and its login: the session's own as the store names
// it, any other as user id 2000.
class Reauthentication final : public ui::Reauthentication {
public:
    QString SessionLogin() const override {
        return QString::fromStdString(records::plain::files::Login());
    }
    records::Fallible<QString> Proved(const QString& login, const QString& password) override {
        asked.push_back(login);
        if (password != QStringLiteral("pw-") + login) {
            return records::Failure(login +
                                    QStringLiteral(" のアカウントを確かめられません（アカウント名か"
                                                   "パスワードが違います）"));
        }
        if (login == SessionLogin())
            return QString::fromStdString(records::plain::files::Account());
        return QStringLiteral("2000 ") + login;
    }
    std::vector<QString> asked;
};

// One of each, lent to the window under test, with a real record store in a scratch folder.
struct Platform {
    MessageBoxes messageBoxes;
    LockStates lockStates;
    HelpViewer helpViewer;
    InstanceGuard instanceGuard;
    RecordOutput recordOutput;
    Reauthentication reauthentication;
    QTemporaryDir storeFolder;
    records::RecordStore store{storeFolder.filePath(QStringLiteral("tolbek/records.sqlite3"))};
    ui::Platform Lend() {
        return {messageBoxes, lockStates,       helpViewer, instanceGuard,
                recordOutput, reauthentication, store};
    }
};

}  // namespace fakes
