#pragma once

// Signed checkpoints of the chain: the size and the Merkle root (merkle_tree.h) of its entries,
// signed with the station's Ed25519 key as a signed note in the form transparency logs use (an
// origin line, the size, the root in base64, a blank line, then a signature line), so that an
// auditor holding a printed or copied checkpoint and the station's public key can tell later
// whether the chain has only grown since.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "records/plain/merkle_tree.h"

namespace records::plain::checkpoint {

struct Key {
    std::string name;  // as notes name their signer: no blank, no "+"
    std::array<std::uint8_t, 32> secret{};
    std::array<std::uint8_t, 32> publicKey{};
};

// The station's signing key, kept beside the store at `storePath` in a file of its own (".key"),
// the user's alone; made from the system's randomness where there is none yet. `name` names it.
core::Expected<Key> StationKey(const std::string& storePath, const std::string& name);
// "name+1a2b3c4d+AbC...": what others check the station's notes with.
std::string VerifierKey(const Key& key);

struct Checkpoint {
    std::string origin;
    std::uint64_t size = 0;
    merkle::Hash root{};
};

// The checkpoint as a note signed with `key`.
std::string SignedNote(const Checkpoint& checkpoint, const Key& key);
// The checkpoint of the tree of `leaves`, of the origin the key is named for, signed with it.
std::string SignedTree(const Key& key, std::span<const merkle::Hash> leaves);
// The checkpoint `note` holds, where a signature in it holds under `verifierKey`; nothing where
// the note is not of that form, names another key, or was changed in any byte that counts.
std::optional<Checkpoint> Verified(std::string_view note, std::string_view verifierKey);
// What `note` says, its signatures unchecked: for showing a note this station has just signed.
std::optional<Checkpoint> Unverified(std::string_view note);

// One entry shown to be in the tree a signed checkpoint holds: its text, its place among the
// leaves and its inclusion path, then the checkpoint's note, in a text of lines anyone can keep.
struct Proof {
    std::uint64_t index = 0;
    std::string entry;  // the text its hash covers
    std::vector<merkle::Hash> path;
    std::string note;
};
std::string ProofText(const Proof& proof);
// The entry `text` proves, where its checkpoint's signature holds under `verifierKey` and its path
// leads from the entry to the checkpoint's root; nothing where any of it does not.
std::optional<std::string> ProvenEntry(std::string_view text, std::string_view verifierKey);

// A later signed checkpoint shown to extend an earlier one: the consistency path between their
// trees and both notes, so that an auditor holding the earlier checkpoint can tell the chain has
// only grown since.
struct Consistency {
    std::vector<merkle::Hash> path;
    std::string olderNote;
    std::string newerNote;
};
std::string ConsistencyText(const Consistency& consistency);
struct Extension {
    Checkpoint older;
    Checkpoint newer;
};
// The two checkpoints `text` holds, where both signatures hold under `verifierKey`, both are of
// one origin, and the path shows the older tree to be the start of the newer; nothing otherwise.
std::optional<Extension> ProvenExtension(std::string_view text, std::string_view verifierKey);
// Whether `text` is a consistency proof rather than a proof of one entry.
bool IsConsistencyText(std::string_view text);

}  // namespace records::plain::checkpoint
