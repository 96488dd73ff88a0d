// The files around a store and the one writer of its chain, on the platform's own file system:
// the head file read and moved on under its lock, the checks that keep a planted file out, the
// file's stamp, and entries appended and read back.

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "records/plain/append_entry.h"
#include "records/plain/draw_append.h"
#include "records/plain/files.h"
#include "records/plain/schema.h"
#include "records/plain/store_guard.h"

namespace records::plain {
namespace {

namespace fs = std::filesystem;

// Wine renders access lists from Unix modes, and one set through it opens the mode up: there the
// files are private by the umask scripts/windows.sh gives the Wine server.
bool UnderWine() {
#ifdef _WIN32
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

void MakePrivate(const std::string& path) {
    if (!UnderWine()) {
        ASSERT_TRUE(files::MakePrivate(path));
    }
}

class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("tolbek-plain-" + std::to_string(std::random_device{}()));
        fs::create_directory(folder_);
        MakePrivate(folder_.generic_string());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).generic_string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        MakePrivate(Path(name));
    }

    fs::path folder_;
};

const std::string kHash(64, 'a');

TEST_F(StoreFilesTest, TheHeadMovesForwardOnlyAndReadsBack) {
    const HeadFile head(Path("records.sqlite3"));
    ASSERT_TRUE(head.Read());
    EXPECT_FALSE(*head.Read()) << "a store without a head file has none";
    ASSERT_TRUE(head.Advance({7, kHash, "1:2:3"}));
    ASSERT_TRUE(head.Advance({5, std::string(64, 'b'), {}})) << "an older head is passed over";
    const auto read = head.Read();
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->number, 7);
    EXPECT_EQ((*read)->hash, kHash);
    EXPECT_EQ((*read)->stamp, "1:2:3");
    ASSERT_TRUE(head.Advance({8, std::string(64, 'c'), {}}));
    EXPECT_EQ((*head.Read())->number, 8) << "a shorter head leaves nothing of the longer behind";
}

TEST_F(StoreFilesTest, AHeadNotOfItsFormIsRefused) {
    for (const std::string& text :
         {std::string("tolbek head\nnumber=07\nhash=") + kHash + "\n", std::string("garbage\n"),
          std::string("tolbek head\nnumber=3\nhash=abc\n")}) {
        Write("records.sqlite3.head", text);
        EXPECT_FALSE(HeadFile(Path("records.sqlite3")).Read()) << text;
    }
}

TEST_F(StoreFilesTest, OnlyTheUsersOwnRegularFileInItsOwnFolderIsUsed) {
    EXPECT_TRUE(SafeToUse(Path("records.sqlite3"), Use::kWrite)) << "nothing there yet";
    Write("records.sqlite3", "x");
    const auto safe = SafeToUse(Path("records.sqlite3"), Use::kWrite);
    EXPECT_TRUE(safe) << (safe ? std::string() : safe.error());
    fs::create_directory(Path("folder.sqlite3"));
    EXPECT_FALSE(SafeToUse(Path("folder.sqlite3"), Use::kRead)) << "a folder in its place";
    fs::create_directory(Path("records.sqlite3-journal"));
    EXPECT_FALSE(SafeToUse(Path("records.sqlite3"), Use::kRead)) << "a folder beside it";
}

TEST_F(StoreFilesTest, ALinkInPlaceOfTheStoreIsNeverFollowed) {
    Write("elsewhere.sqlite3", "x");
    std::error_code made;
    fs::create_symlink(Path("elsewhere.sqlite3"), Path("records.sqlite3"), made);
    if (made) GTEST_SKIP() << "this system made no link: " << made.message();
    EXPECT_EQ(files::Look(Path("records.sqlite3"))->kind, files::Kind::kLink);
    EXPECT_FALSE(SafeToUse(Path("records.sqlite3"), Use::kRead));
    fs::create_symlink(Path("elsewhere.sqlite3"), Path("records.sqlite3.head"), made);
    ASSERT_FALSE(made);
    EXPECT_FALSE(HeadFile(Path("records.sqlite3")).Read()) << "a head read through a link";
    EXPECT_FALSE(HeadFile(Path("records.sqlite3")).Advance({1, kHash, {}}));
}

TEST_F(StoreFilesTest, TheStampMovesWithEveryWrite) {
    Write("records.sqlite3", "one");
    const std::string before = FileStamp(Path("records.sqlite3"));
    ASSERT_FALSE(before.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("records.sqlite3", "two, longer");
    EXPECT_NE(FileStamp(Path("records.sqlite3")), before);
    EXPECT_TRUE(FileStamp(Path("missing")).empty());
}

// A store begun by the one writer, as the record store begins one, then a draw of the quick
// path after it: each numbered after the one before, chained to its hash, read back from the
// file under its name, and the head moved on to it.
TEST_F(StoreFilesTest, TheWriterBeginsAStoreAndTheQuickPathAppendsToIt) {
    const std::string path = Path("records.sqlite3");
    Write("records.sqlite3", "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const auto written =
        AppendEntry(db, path, std::nullopt, AppendRules{true, {}, {}},
                    [](std::int64_t number, const std::string& previous, EntryInsert& insert) {
                        EXPECT_EQ(number, 1);
                        EXPECT_EQ(previous, std::string(64, '0'));
                        using enum Cell::Type;
                        std::vector<Cell> row(Columns(Table::kDraws).size());
                        row[0] = {kInteger, number, {}};
                        row[1] = {kText, 0, "2026-12-20T09:32:02+09:00"};
                        row[2] = {kInteger, 10, {}};
                        row[3] = {kInteger, 1, {}};
                        row[4] = {kText, 0, "7"};
                        row[5] = {kText, 0, "window"};
                        row[6] = {kText, 0, "1.8"};
                        row[12] = {kText, 0, previous};
                        row[13] = {kText, 0, kHash};
                        return insert(Table::kDraws, row);
                    });
    sqlite3_close(db);
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->commitFailed);
    const Settled settled = Settle(path, *written);
    ASSERT_EQ(settled.outcome, Settled::Outcome::kRecorded) << settled.message;

    static const std::int16_t kSample[] = {3, 7};
    const DrawAppended appended = AppendCommandLineDraw(
        path, CommandLineDraw{1766216000, 10, 2, kSample, std::nullopt, "A-100", {}, {}, false});
    ASSERT_EQ(appended.outcome, DrawAppended::Outcome::kRecorded) << appended.message;
    EXPECT_EQ(appended.number, 2);
    const auto head = HeadFile(path).Read();
    ASSERT_TRUE(head && *head);
    EXPECT_EQ((*head)->number, 2);
    EXPECT_EQ((*head)->stamp, FileStamp(path));
}

}  // namespace
}  // namespace records::plain
