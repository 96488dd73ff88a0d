#pragma once

// Appends to a record store on a thread of its own, so that a synced commit runs while its draw
// is looked at instead of before it is shown. The store's connection is made, used and closed on
// that thread, as Qt SQL asks.

#include <QFuture>
#include <QString>
#include <QThread>
#include <memory>

#include "records/record_store.h"

namespace records {

class BackgroundAppender final {
public:
    explicit BackgroundAppender(QString path);
    ~BackgroundAppender();  // waits for the appends under way
    BackgroundAppender(const BackgroundAppender&) = delete;
    BackgroundAppender& operator=(const BackgroundAppender&) = delete;

    QFuture<Appended> Append(Draw draw);

private:
    QString path_;
    QThread thread_;
    std::unique_ptr<QObject> context_;    // lives on thread_
    std::unique_ptr<RecordStore> store_;  // touched on thread_ only
};

}  // namespace records
