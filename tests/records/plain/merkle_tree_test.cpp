#include "records/plain/merkle_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace records::plain::merkle {
namespace {

// The leaves of Certificate Transparency's reference tree (RFC 6962's test data), whose roots
// and proofs other implementations publish.
std::vector<Hash> ReferenceLeaves(std::size_t count) {
    static const std::vector<std::string> kEntries{
        "",
        "\x00",
        "\x10",
        "\x20\x21",
        "\x30\x31",
        "\x40\x41\x42\x43",
        "\x50\x51\x52\x53\x54\x55\x56\x57",
        "\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6a\x6b\x6c\x6d\x6e\x6f"};
    std::vector<Hash> leaves;
    for (std::size_t i = 0; i < count; ++i) {
        // The second entry is one zero byte, which a literal would end at.
        leaves.push_back(LeafHash(i == 1 ? std::string(1, '\0') : kEntries[i]));
    }
    return leaves;
}

std::vector<Hash> Leaves(std::size_t count) {
    std::vector<Hash> leaves;
    for (std::size_t i = 0; i < count; ++i)
        leaves.push_back(LeafHash("entry " + std::to_string(i)));
    return leaves;
}

std::vector<std::string> HexOf(const std::vector<Hash>& hashes) {
    std::vector<std::string> texts;
    for (const Hash& hash : hashes) texts.push_back(Hex(hash));
    return texts;
}

TEST(MerkleTree, GivesTheReferenceRoots) {
    const char* const roots[] = {
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d",
        "fac54203e7cc696cf0dfcb42c92a1d9dbaf70ad9e621f4bd8d98662f00e3c125",
        "aeb6bcfe274b70a14fb067a5e5578264db0fa9b51af5e0ba159158f329e06e77",
        "d37ee418976dd95753c1c73862b9398fa2a2cf9b4ff0fdfe8b30cd95209614b7",
        "4e3bbb1f7b478dcfe71fb631631519a3bca12c9aefca1612bfce4c13a86264d4",
        "76e67dadbcdf1e10e1b74ddc608abd2f98dfb16fbce75277b5232a127f2087ef",
        "ddb89be403809e325750d3d263cd78929c2942b7942a34b77e122c9594a74c8c",
        "5dc9da79a70659a9ad559cb701ded9a2ab9d823aad2f4960cfe370eff4604328"};
    for (std::size_t n = 0; n <= 8; ++n)
        EXPECT_EQ(Hex(RootOf(ReferenceLeaves(n))), roots[n]) << n << " leaves";
}

TEST(MerkleTree, GivesTheReferenceProofs) {
    const std::vector<Hash> leaves = ReferenceLeaves(8);
    EXPECT_EQ(HexOf(InclusionProof(leaves, 0)),
              (std::vector<std::string>{
                  "96a296d224f285c67bee93c30f8a309157f0daa35dc5b87e410b78630a09cfc7",
                  "5f083f0a1a33ca076a95279832580db3e0ef4584bdff1f54c8a360f50de3031e",
                  "6b47aaf29ee3c2af9af889bc1fb9254dabd31177f16232dd6aab035ca39bf6e4"}));
    EXPECT_EQ(HexOf(InclusionProof(leaves, 5)),
              (std::vector<std::string>{
                  "bc1a0643b12e4d2d7c77918f44e0f4f79a838b6cf9ec5b5c283e1f4d88599e6b",
                  "ca854ea128ed050b41b35ffc1b87b8eb2bde461e9e3b5596ece6b9d5975a0ae0",
                  "d37ee418976dd95753c1c73862b9398fa2a2cf9b4ff0fdfe8b30cd95209614b7"}));
    // From 3 to 8 leaves: the leaves 2 and 3, the root of the first two, then the right half's.
    const std::vector<Hash> consistency = ConsistencyProof(leaves, 3);
    ASSERT_EQ(consistency.size(), 4u);
    EXPECT_EQ(Hex(consistency[0]),
              "0298d122906dcfc10892cb53a73992fc5b9f493ea4c9badb27b791b4127a7fe7");
    EXPECT_EQ(Hex(consistency[1]),
              "07506a85fd9dd2f120eb694f86011e5bb4662e5c415a62917033d4a9624487e7");
    EXPECT_EQ(Hex(consistency[2]),
              "fac54203e7cc696cf0dfcb42c92a1d9dbaf70ad9e621f4bd8d98662f00e3c125");
    EXPECT_EQ(consistency[3], RootOf(std::span(leaves).subspan(4)));
}

// Every proof of every leaf of every tree up to 40 leaves holds, and fails for another leaf, index
// or root, or with any of its hashes changed. (The size is the signed checkpoint's to vouch for:
// a tree one larger may share a path's shape.)
TEST(MerkleTree, ProvesEveryLeafAndNothingElse) {
    const std::vector<Hash> all = Leaves(40);
    for (std::size_t size = 1; size <= all.size(); ++size) {
        const std::span leaves = std::span(all).first(size);
        const Hash root = RootOf(leaves);
        for (std::size_t index = 0; index < size; ++index) {
            std::vector<Hash> proof = InclusionProof(leaves, index);
            ASSERT_TRUE(VerifyInclusion(index, size, leaves[index], proof, root))
                << index << " of " << size;
            EXPECT_FALSE(VerifyInclusion(index, size, LeafHash("another"), proof, root));
            if (size > 1) {
                EXPECT_FALSE(VerifyInclusion((index + 1) % size, size, leaves[index], proof, root));
            }
            EXPECT_FALSE(VerifyInclusion(index, size, leaves[index], proof, LeafHash("root")));
            for (Hash& each : proof) {
                each[7] ^= 0x01;
                EXPECT_FALSE(VerifyInclusion(index, size, leaves[index], proof, root));
                each[7] ^= 0x01;
            }
        }
    }
}

TEST(MerkleTree, ShowsEachTreeToExtendEveryEarlierOne) {
    const std::vector<Hash> all = Leaves(40);
    for (std::size_t size = 1; size <= all.size(); ++size) {
        const std::span leaves = std::span(all).first(size);
        const Hash root = RootOf(leaves);
        for (std::size_t old = 1; old < size; ++old) {
            const Hash oldRoot = RootOf(leaves.first(old));
            std::vector<Hash> proof = ConsistencyProof(leaves, old);
            ASSERT_TRUE(VerifyConsistency(old, size, oldRoot, root, proof))
                << old << " to " << size;
            EXPECT_FALSE(VerifyConsistency(old, size, LeafHash("another"), root, proof));
            EXPECT_FALSE(VerifyConsistency(old, size, oldRoot, LeafHash("another"), proof));
            for (Hash& each : proof) {
                each[0] ^= 0x80;
                EXPECT_FALSE(VerifyConsistency(old, size, oldRoot, root, proof));
                each[0] ^= 0x80;
            }
        }
        // A tree whose earlier entry was changed does not extend the earlier tree.
        if (size >= 2) {
            std::vector<Hash> changed(leaves.begin(), leaves.end());
            changed[0] = LeafHash("changed");
            const std::size_t old = size - 1;
            EXPECT_FALSE(VerifyConsistency(old, size, RootOf(leaves.first(old)), RootOf(changed),
                                           ConsistencyProof(changed, old)));
        }
    }
    EXPECT_TRUE(VerifyConsistency(0, 5, RootOf({}), RootOf(std::span(all).first(5)), {}));
    EXPECT_FALSE(VerifyConsistency(6, 5, RootOf(std::span(all).first(6)),
                                   RootOf(std::span(all).first(5)), {}));
}

TEST(MerkleTree, ReadsBackItsHex) {
    const Hash hash = LeafHash("entry");
    EXPECT_EQ(HashOfHex(Hex(hash)), hash);
    EXPECT_FALSE(HashOfHex(Hex(hash).substr(1)));
    EXPECT_FALSE(HashOfHex(std::string(64, 'g')));
    EXPECT_FALSE(HashOfHex(std::string(64, 'A')));
}

}  // namespace
}  // namespace records::plain::merkle
