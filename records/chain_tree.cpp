/*
 * Hashes the store's entries into leaves in the order they come, each page resuming after the last
 * number taken.
 */
#include "records/chain_tree.h"

namespace records {

Fallible<std::vector<plain::merkle::Hash>> ChainLeaves(const RecordStore& store, qint64 most,
                                                       KeptEntry* kept) {
    std::vector<plain::merkle::Hash> leaves;
    for (qint64 after = 0; std::ssize(leaves) < most;) {
        const auto entries = store.EntriesAfter(after, 10000);
        if (!entries) return Failure(entries.error());
        if (entries->empty()) break;
        for (const ChainEntry& entry : *entries) {
            // A page can run past `most`: with 10500, at most 500 entries of the second full page
            // are used.
            if (std::ssize(leaves) == most) break;
            const std::string_view text(entry.text.constData(),
                                        static_cast<std::size_t>(entry.text.size()));
            if (kept != nullptr && entry.number == kept->number) {
                // Read before the push, so it is the zero-based place of this entry's own leaf; an
                // entry never reached leaves `kept` untouched.
                kept->index = leaves.size();
                kept->text = std::string(text);
            }
            leaves.push_back(plain::merkle::LeafHash(text));
            after = entry.number;
        }
    }
    return leaves;
}

}  // namespace records
