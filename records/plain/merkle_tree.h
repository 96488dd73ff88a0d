#pragma once

// A Merkle tree over the entries of the chain in the manner of RFC 9162 (Certificate Transparency
// version 2.0, section 2.1), with its SHA-256 and its leaf and node hashing, so that one entry can
// be shown to be in a tree of a given size and root (an inclusion proof), and a tree to extend an
// earlier one (a consistency proof), by anyone holding the proof and the root alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace records::plain::merkle {

using Hash = std::array<std::uint8_t, 32>;

// SHA-256(0x00 || entry): a leaf; SHA-256(0x01 || left || right): a node.
Hash LeafHash(std::string_view entry);
Hash NodeHash(const Hash& left, const Hash& right);

// The root of the tree of `leaves` (their leaf hashes, in order): SHA-256 of nothing for none.
Hash RootOf(std::span<const Hash> leaves);
// The audit path of leaf `index` among `leaves`, from the leaf up; empty for an index outside.
std::vector<Hash> InclusionProof(std::span<const Hash> leaves, std::size_t index);
// Whether `proof` shows `leaf` at `index` in a tree of `size` whose root is `root`.
bool VerifyInclusion(std::size_t index, std::size_t size, const Hash& leaf,
                     std::span<const Hash> proof, const Hash& root);
// The proof that the tree of the first `oldSize` of `leaves` is the start of the whole.
std::vector<Hash> ConsistencyProof(std::span<const Hash> leaves, std::size_t oldSize);
// Whether `proof` shows the tree of `oldSize` with `oldRoot` to be the start of the tree of
// `newSize` with `newRoot`.
bool VerifyConsistency(std::size_t oldSize, std::size_t newSize, const Hash& oldRoot,
                       const Hash& newRoot, std::span<const Hash> proof);

// In lower-case hex, and back; nothing for a text that is no hash.
std::string Hex(const Hash& hash);
std::optional<Hash> HashOfHex(std::string_view text);

}  // namespace records::plain::merkle
