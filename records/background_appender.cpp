/*
 * Runs appends one after another on a private thread: context_ lives there as the target of queued
 * calls, and a promise shared with each call brings the result back through the future.
 */
#include "records/background_appender.h"

#include <QPromise>

namespace records {

BackgroundAppender::BackgroundAppender(QString path)
    : path_(std::move(path)), context_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("record appender"));
    context_->moveToThread(&thread_);
    thread_.start();
}

BackgroundAppender::~BackgroundAppender() {
    // Queued behind earlier appends, this blocking call returns only once they are done and the
    // store is closed on its own thread.
    QMetaObject::invokeMethod(
        context_.get(), [this] { store_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QFuture<Appended> BackgroundAppender::Append(Draw draw) {
    auto promise = std::make_shared<QPromise<Appended>>();
    QFuture<Appended> appended = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        context_.get(),
        [this, promise, draw = std::move(draw)] {
            if (!store_) store_ = std::make_unique<RecordStore>(path_);
            promise->addResult(store_->Append(draw));
            promise->finish();
        },
        Qt::QueuedConnection);
    return appended;
}

}  // namespace records
