#include "records/plain/checkpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace records::plain::checkpoint {
namespace {

class CheckpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tolbek-checkpoint-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Store(const char* name = "records.sqlite3") const {
        return (folder_ / name).string();
    }
    static Checkpoint Made() { return {"tolbek/bench-1", 1234, merkle::LeafHash("root")}; }

    std::filesystem::path folder_;
};

// Signed and checked back, the same checkpoint; the key made once and kept.
TEST_F(CheckpointTest, SignsAndChecksWithTheStationsKey) {
    const auto key = StationKey(Store(), "tolbek/bench-1");
    ASSERT_TRUE(key) << key.error();
    const auto again = StationKey(Store(), "tolbek/bench-1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->secret, key->secret);
    const std::string note = SignedNote(Made(), *key);
    const auto held = Verified(note, VerifierKey(*key));
    ASSERT_TRUE(held) << note;
    EXPECT_EQ(held->origin, Made().origin);
    EXPECT_EQ(held->size, Made().size);
    EXPECT_EQ(held->root, Made().root);
    // Read without its signature, as the sheet shows a note just signed: the same checkpoint.
    const auto shown = Unverified(note);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size, Made().size);
    EXPECT_EQ(shown->root, Made().root);
    EXPECT_FALSE(Unverified(note.substr(0, note.find('\n'))));
    // Another station's key, or this one's under another name, holds nothing of it.
    const auto other = StationKey(Store("other.sqlite3"), "tolbek/bench-1");
    ASSERT_TRUE(other);
    EXPECT_FALSE(Verified(note, VerifierKey(*other)));
    Key renamed = *key;
    renamed.name = "tolbek/bench-2";
    EXPECT_FALSE(Verified(note, VerifierKey(renamed)));
}

// Any byte of the note changed, where it counts, and the note no longer holds.
TEST_F(CheckpointTest, RefusesANoteChangedInAnyByte) {
    const auto key = StationKey(Store(), "tolbek/bench-1");
    ASSERT_TRUE(key);
    const std::string note = SignedNote(Made(), *key);
    const std::string verifier = VerifierKey(*key);
    for (std::size_t at = 0; at + 1 < note.size(); ++at) {
        std::string changed = note;
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(Verified(changed, verifier)) << "byte " << at << " of\n" << note;
    }
    std::string changedKey = verifier;
    changedKey[verifier.find('+') + 1] ^= 0x01;
    EXPECT_FALSE(Verified(note, changedKey));
}

// An entry's proof holds with the key alone, gives the entry back, and fails when any byte of it
// that counts is changed.
TEST_F(CheckpointTest, ProvesOneEntryOfASignedTree) {
    const auto key = StationKey(Store(), "tolbek/bench-1");
    ASSERT_TRUE(key);
    std::vector<std::string> entries{"tolbek record\nnumber=1\n", "tolbek record\nnumber=2\n",
                                     "tolbek result\nnumber=3\n", "tolbek record\nnumber=4\n",
                                     "tolbek decision\nnumber=5\n"};
    std::vector<merkle::Hash> leaves;
    for (const std::string& entry : entries) leaves.push_back(merkle::LeafHash(entry));
    const std::string note =
        SignedNote({"tolbek/bench-1", leaves.size(), merkle::RootOf(leaves)}, *key);
    const std::string text = ProofText({2, entries[2], merkle::InclusionProof(leaves, 2), note});
    EXPECT_EQ(ProvenEntry(text, VerifierKey(*key)), entries[2]);
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        std::string changed = text;
        changed[at] = changed[at] == '1' ? '2' : '1';
        EXPECT_FALSE(ProvenEntry(changed, VerifierKey(*key))) << "byte " << at;
    }
    const auto other = StationKey(Store("other.sqlite3"), "tolbek/bench-1");
    ASSERT_TRUE(other);
    EXPECT_FALSE(ProvenEntry(text, VerifierKey(*other)));
}

// A newer checkpoint shown to extend an older one holds with the key alone, for every older size,
// and fails when any byte that counts is changed or the older tree is not the newer's start.
TEST_F(CheckpointTest, ProvesANewerTreeExtendsAnOlderOne) {
    const auto key = StationKey(Store(), "tolbek/bench-1");
    ASSERT_TRUE(key);
    const std::string verifier = VerifierKey(*key);
    std::vector<merkle::Hash> leaves;
    for (int i = 1; i <= 7; ++i) leaves.push_back(merkle::LeafHash("entry " + std::to_string(i)));
    const auto note = [&](std::size_t size) {
        return SignedNote({"tolbek/bench-1", size, merkle::RootOf(std::span(leaves).first(size))},
                          *key);
    };
    for (std::size_t older = 0; older <= leaves.size(); ++older) {
        const auto extension = ProvenExtension(
            ConsistencyText({merkle::ConsistencyProof(leaves, older), note(older), note(7)}),
            verifier);
        ASSERT_TRUE(extension) << "older size " << older;
        EXPECT_EQ(extension->older.size, older);
        EXPECT_EQ(extension->newer.size, 7U);
    }
    const std::string text =
        ConsistencyText({merkle::ConsistencyProof(leaves, 3), note(3), note(7)});
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        std::string changed = text;
        changed[at] = changed[at] == '1' ? '2' : '1';
        EXPECT_FALSE(ProvenExtension(changed, verifier)) << "byte " << at;
    }
    // An older tree that is not the start of the newer: its first leaf another.
    std::vector<merkle::Hash> forked = leaves;
    forked[0] = merkle::LeafHash("entry 1, rewritten");
    const std::string forkedNote =
        SignedNote({"tolbek/bench-1", 3, merkle::RootOf(std::span(forked).first(3))}, *key);
    EXPECT_FALSE(ProvenExtension(
        ConsistencyText({merkle::ConsistencyProof(leaves, 3), forkedNote, note(7)}), verifier));
    // The two checkpoints in the other order: the newer does not extend the older.
    EXPECT_FALSE(ProvenExtension(
        ConsistencyText({merkle::ConsistencyProof(leaves, 3), note(7), note(3)}), verifier));
    const auto other = StationKey(Store("other.sqlite3"), "tolbek/bench-1");
    ASSERT_TRUE(other);
    EXPECT_FALSE(ProvenExtension(text, VerifierKey(*other)));
}

TEST_F(CheckpointTest, RefusesAKeyFileNotOfItsForm) {
    {
        std::ofstream file(Store() + ".key");
        file << "not a key\n";
    }
    EXPECT_FALSE(StationKey(Store(), "tolbek/bench-1"));
}

}  // namespace
}  // namespace records::plain::checkpoint
