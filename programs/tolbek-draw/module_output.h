#pragma once

// How the records module's commands speak: figures on standard output, words on standard error.

#include <QString>
#include <QTextStream>

#include "programs/tolbek-draw/messages.h"
#include "records/record_store.h"

namespace tolbek_draw {

QTextStream& Out();
void Tell(const QString& message);
// Tells `message` and returns `status`.
int Fail(int status, const QString& message);
// What reached standard output: a status that says done is kept only when it all did.
int Finished(int status);

// How an entry's append ends: kDone once it is recorded, after telling the store's notice;
// else why `what` (判断, 検査結果) was not, refused or not recorded.
template <typename Entry>
int AppendStatus(const records::EntryAppended<Entry>& appended, const QString& what) {
    if (!appended.notice.isEmpty()) Tell(appended.notice);
    if (appended.record) return kDone;
    return Fail(appended.refused ? kRefused : kNotRecorded,
                what + QStringLiteral("は記録されませんでした: ") + appended.error);
}

}  // namespace tolbek_draw
