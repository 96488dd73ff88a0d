#include "ledger/pusher.h"

#include <QFileInfo>
#include <QtConcurrent>

namespace ledger {

namespace {

constexpr int kFirstWait = 5000;  // ms
constexpr int kLongestWait = 5 * 60 * 1000;

}  // namespace

Pusher::Pusher(LedgerSettings settings, QString storePath, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      storePath_(std::move(storePath)),
      wait_(kFirstWait) {
    WatchTheStore();
    settling_.setSingleShot(true);
    settling_.setInterval(200);
    retry_.setSingleShot(true);
    connect(&storeWatcher_, &QFileSystemWatcher::directoryChanged, &settling_,
            qOverload<>(&QTimer::start));
    connect(&settling_, &QTimer::timeout, this, &Pusher::Start);
    connect(&retry_, &QTimer::timeout, this, &Pusher::Start);
    connect(&push_, &QFutureWatcher<PushOutcome>::finished, this, &Pusher::Push_Finished);
    Start();
}

void Pusher::WatchTheStore() {
    // A store not begun yet has no folder: its parent is watched until the folder is made.
    const QFileInfo folder(QFileInfo(storePath_).absolutePath());
    const QString parent = folder.absolutePath();
    if (folder.isDir()) {
        if (storeWatcher_.directories().contains(parent)) storeWatcher_.removePath(parent);
        if (!storeWatcher_.directories().contains(folder.filePath()))
            storeWatcher_.addPath(folder.filePath());
    } else if (!storeWatcher_.directories().contains(parent) && QFileInfo(parent).isDir()) {
        storeWatcher_.addPath(parent);
    }
}

void Pusher::Start() {
    WatchTheStore();
    if (push_.isRunning()) {
        again_ = true;
        return;
    }
    again_ = false;
    push_.setFuture(QtConcurrent::run([settings = settings_, path = storePath_] {
        records::RecordStore store(path);
        return Ledger(settings).Push(store);
    }));
}

void Pusher::Push_Finished() {
    const PushOutcome outcome = push_.result();
    emit Pushed(outcome);
    if (!outcome.error.isEmpty()) {
        retry_.start(wait_);
        wait_ = std::min(wait_ * 2, kLongestWait);
        return;
    }
    wait_ = kFirstWait;
    retry_.stop();
    if (again_) Start();
}

}  // namespace ledger
