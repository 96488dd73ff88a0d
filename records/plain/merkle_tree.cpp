#include "records/plain/merkle_tree.h"

#include <nettle/sha2.h>

namespace records::plain::merkle {

namespace {

Hash Sha256(std::uint8_t prefix, std::span<const std::uint8_t> first,
            std::span<const std::uint8_t> second = {}) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, 1, &prefix);
    sha256_update(&context, first.size(), first.data());
    sha256_update(&context, second.size(), second.data());
    Hash hash{};
    sha256_digest(&context, hash.size(), hash.data());
    return hash;
}

// The largest power of two below `n`, for n of at least 2: where the tree splits.
std::size_t Split(std::size_t n) {
    std::size_t k = 1;
    while (k * 2 < n) k *= 2;
    return k;
}

void Path(std::span<const Hash> leaves, std::size_t index, std::vector<Hash>& path) {
    if (leaves.size() <= 1) return;
    const std::size_t k = Split(leaves.size());
    if (index < k) {
        Path(leaves.first(k), index, path);
        path.push_back(RootOf(leaves.subspan(k)));
    } else {
        Path(leaves.subspan(k), index - k, path);
        path.push_back(RootOf(leaves.first(k)));
    }
}

void Subproof(std::span<const Hash> leaves, std::size_t m, bool whole, std::vector<Hash>& proof) {
    if (m == leaves.size()) {
        if (!whole) proof.push_back(RootOf(leaves));
        return;
    }
    const std::size_t k = Split(leaves.size());
    if (m <= k) {
        Subproof(leaves.first(k), m, whole, proof);
        proof.push_back(RootOf(leaves.subspan(k)));
    } else {
        Subproof(leaves.subspan(k), m - k, false, proof);
        proof.push_back(RootOf(leaves.first(k)));
    }
}

bool Odd(std::size_t n) {
    return (n & 1U) != 0;
}

}  // namespace

Hash LeafHash(std::string_view entry) {
    return Sha256(0x00, {reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()});
}

Hash NodeHash(const Hash& left, const Hash& right) {
    return Sha256(0x01, left, right);
}

Hash RootOf(std::span<const Hash> leaves) {
    if (leaves.empty()) {
        sha256_ctx context;
        sha256_init(&context);
        Hash hash{};
        sha256_digest(&context, hash.size(), hash.data());
        return hash;
    }
    if (leaves.size() == 1) return leaves.front();
    const std::size_t k = Split(leaves.size());
    return NodeHash(RootOf(leaves.first(k)), RootOf(leaves.subspan(k)));
}

std::vector<Hash> InclusionProof(std::span<const Hash> leaves, std::size_t index) {
    std::vector<Hash> path;
    if (index < leaves.size()) Path(leaves, index, path);
    return path;
}

// RFC 9162, 2.1.3.2.
bool VerifyInclusion(std::size_t index, std::size_t size, const Hash& leaf,
                     std::span<const Hash> proof, const Hash& root) {
    if (index >= size) return false;
    std::size_t fn = index;
    std::size_t sn = size - 1;
    Hash r = leaf;
    for (const Hash& p : proof) {
        if (sn == 0) return false;
        if (Odd(fn) || fn == sn) {
            r = NodeHash(p, r);
            while (!Odd(fn) && fn != 0) {
                fn >>= 1;
                sn >>= 1;
            }
        } else {
            r = NodeHash(r, p);
        }
        fn >>= 1;
        sn >>= 1;
    }
    return sn == 0 && r == root;
}

std::vector<Hash> ConsistencyProof(std::span<const Hash> leaves, std::size_t oldSize) {
    std::vector<Hash> proof;
    if (oldSize > 0 && oldSize < leaves.size()) Subproof(leaves, oldSize, true, proof);
    return proof;
}

// RFC 9162, 2.1.4.2; a tree is its own start, and every tree starts with the empty one.
bool VerifyConsistency(std::size_t oldSize, std::size_t newSize, const Hash& oldRoot,
                       const Hash& newRoot, std::span<const Hash> proof) {
    if (oldSize > newSize) return false;
    if (oldSize == newSize) return proof.empty() && oldRoot == newRoot;
    if (oldSize == 0) return proof.empty();
    if (proof.empty()) return false;
    std::vector<Hash> path(proof.begin(), proof.end());
    if ((oldSize & (oldSize - 1)) == 0) path.insert(path.begin(), oldRoot);
    std::size_t fn = oldSize - 1;
    std::size_t sn = newSize - 1;
    while (Odd(fn)) {
        fn >>= 1;
        sn >>= 1;
    }
    Hash fr = path.front();
    Hash sr = path.front();
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Hash& c = path[i];
        if (sn == 0) return false;
        if (Odd(fn) || fn == sn) {
            fr = NodeHash(c, fr);
            sr = NodeHash(c, sr);
            while (!Odd(fn) && fn != 0) {
                fn >>= 1;
                sn >>= 1;
            }
        } else {
            sr = NodeHash(sr, c);
        }
        fn >>= 1;
        sn >>= 1;
    }
    return fr == oldRoot && sr == newRoot && sn == 0;
}

std::string Hex(const Hash& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(hash.size() * 2);
    for (const std::uint8_t byte : hash) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::optional<Hash> HashOfHex(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    Hash hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        hash[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return hash;
}

}  // namespace records::plain::merkle
