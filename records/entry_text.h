#pragma once

// An entry of the chain read back from the text its hash covers (CanonicalText), as another
// system that keeps only that text (the shared ledger) hands it back.

#include <QByteArray>
#include <optional>
#include <variant>

#include "records/draw_record.h"

namespace records {

using ChainRecord =
    std::variant<DrawRecord, ResultRecord, DecisionRecord, ItemRecord, SignatureRecord>;

// The entry `text` is the canonical text of, with `hash` as its hash; nothing when the text is
// not exactly what CanonicalText writes for any entry.
std::optional<ChainRecord> EntryOfText(const QByteArray& text, const QString& hash);

}  // namespace records
