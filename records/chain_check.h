#pragma once

// Checking a store's chain, record by record in number order, then against the head file: what
// holds, where it first breaks, and what is odd without being a break.

#include <QString>
#include <QStringList>
#include <optional>

#include "records/checked_row.h"
#include "records/store_files.h"

namespace records {

// "記録 7", or "記録 7〜9" for several.
QString RecordRange(qint64 first, qint64 last);

struct ChainBreak {
    qint64 before = 0;     // the break lies after this record (0: before the first)...
    qint64 at = 0;         // ...and at this one; before + 1 == at when no number is missing
    bool between = false;  // both records hold; what lies between them was changed or removed
    QString text;          // in words, for the user
    // "7" for a record that does not hold, "7-8" for a break between two that do.
    QString Place() const;
};

struct Verification {
    qint64 count = 0;  // records read: draws, results, decisions, items' definitions, signatures
    qint64 draws = 0;
    qint64 results = 0;
    qint64 decisions = 0;
    qint64 items = 0;
    qint64 signatures = 0;
    std::optional<ChainBreak> broken;
    QStringList warnings;       // odd, yet not a break: a time that goes back, no head file
    QStringList earlierStores;  // where damaged stores were moved, when this one replaced them
    QString error;              // the store could not be read at all
    bool Holds() const { return !broken && error.isEmpty(); }
    // "全 25 件の記録（抽出 11 件・検査結果 12 件・判断 2 件）": what the count counts.
    QString CountText() const;
};

class ChainCheck final {
public:
    explicit ChainCheck(std::optional<Head> head, QString headPath);
    // False once the chain is broken: later records are not looked at.
    bool Add(const StoredRow& row);
    // With the head compared only when the whole chain was read.
    Verification Finish(bool wholeChain);

private:
    void Break(qint64 before, qint64 at, bool between, QString text);

    std::optional<Head> head_;
    QString headPath_;
    Verification verification_;
    qint64 lastNumber_ = 0;
    QString lastHash_;
    QDateTime lastMoment_;
    std::optional<QString> hashAtHead_;
};

}  // namespace records
