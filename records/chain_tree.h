#pragma once

// The chain's entries as the leaves of its Merkle tree (records/plain/merkle_tree.h), read from
// the store a page at a time: what checkpoints and proofs are made of.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "records/plain/merkle_tree.h"
#include "records/record_store.h"

namespace records {

// An entry kept while the leaves are read: its text and its place among them.
struct KeptEntry {
    qint64 number = 0;
    std::optional<std::size_t> index;
    std::string text;
};

// The leaves of the chain's first `most` entries (all of them by default); the text of the entry
// numbered `kept->number` into `kept`, with its place.
Fallible<std::vector<plain::merkle::Hash>> ChainLeaves(
    const RecordStore& store, qint64 most = std::numeric_limits<qint64>::max(),
    KeptEntry* kept = nullptr);

}  // namespace records
