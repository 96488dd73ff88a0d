#pragma once

// Sends this station's entries to the ledger from a thread of the pool: at start, after each
// commit to the store (seen as the store's folder changes, whichever program committed), and,
// while the server cannot be reached, again after a wait that doubles up to five minutes.

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include "ledger/ledger.h"

namespace ledger {

class Pusher final : public QObject {
    Q_OBJECT

public:
    Pusher(LedgerSettings settings, QString storePath, QObject* parent);

signals:
    void Pushed(const ledger::PushOutcome& outcome);

private:
    void Start();  // a push now, or once the one under way has ended
    void WatchTheStore();
    void Push_Finished();

    LedgerSettings settings_;
    QString storePath_;
    QFileSystemWatcher storeWatcher_;
    QTimer settling_;  // a commit touches the folder more than once
    QTimer retry_;
    QFutureWatcher<PushOutcome> push_;
    bool again_ = false;  // the store changed while a push was under way
    int wait_;            // before the next try, after a failure
};

}  // namespace ledger
