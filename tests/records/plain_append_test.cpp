// The command-line draw appended without Qt, held to what the record store itself writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "records/plain/draw_append.h"
#include "records/plain/schema.h"
#include "records/record_store.h"
#include "tests/qt_print.h"

namespace records {
namespace {

using plain::AppendCommandLineDraw;
using plain::CommandLineDraw;
using plain::DrawAppended;

constexpr std::int64_t kDrawnAt = 1797730322;  // 2026-12-20T09:32:02+09:00
const std::vector<std::int16_t> kSample{3, 250, 499};

// A draw as tolbek-draw makes it, in both forms.
struct Drawn {
    const char* name;
    bool plan;
    core::Severity severity;
    const char* item;
    const char* lot;
    const char* inspector;
    bool resubmitted;
    friend void PrintTo(const Drawn& d, std::ostream* os) { *os << d.name; }

    CommandLineDraw Plain() const {
        CommandLineDraw draw{kDrawnAt, 500, 3,         kSample,    std::nullopt,
                             item,     lot, inspector, resubmitted};
        if (plan) draw.plan = CommandLineDraw::Plan{"II", "1.0", 'H', 1, 2, severity};
        return draw;
    }
    Draw ForTheStore() const {
        Draw draw;
        draw.drawnAt = QDateTime::fromSecsSinceEpoch(kDrawnAt);
        draw.lotSize = 500;
        draw.sampleCount = 3;
        draw.sample = kSample;
        draw.origin = Origin::kCommandLine;
        if (plan) draw.plan = Plan{"II", "1.0", "H", 1, 2, severity};
        draw.lot =
            Lot{QString::fromUtf8(item), QString::fromUtf8(lot), QString::fromUtf8(inspector)};
        draw.resubmitted = resubmitted;
        return draw;
    }
};

// Every column of a row, with its type, as SQLite holds it.
std::vector<std::string> RowOf(const QString& path, const char* table, std::int64_t number) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT * FROM ") + table + " WHERE number = ?";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, number);
    std::vector<std::string> cells;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const char* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            cells.push_back(std::string(sqlite3_column_name(statement, column)) + " " +
                            sqlite3_column_decltype(statement, column) + " " +
                            std::to_string(sqlite3_column_type(statement, column)) + " " +
                            (text == nullptr ? "" : text));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return cells;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

class PlainAppendTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString Path(const char* name = "a") const {
        return folder_.filePath(QString::fromLatin1(name) + "/tolbek/records.sqlite3");
    }
    // A store the record store made, of one draw of the window.
    void Begin(const QString& path) const {
        Draw first;
        first.drawnAt = QDateTime::fromSecsSinceEpoch(kDrawnAt - 60);
        first.lotSize = 10;
        first.sampleCount = 2;
        first.sample = {1, 9};
        ASSERT_TRUE(RecordStore(path).Append(first).record);
    }

    QTemporaryDir folder_;
};

class SameRowTest : public PlainAppendTest, public ::testing::WithParamInterface<Drawn> {};

TEST_P(SameRowTest, IsTheRowAndHeadTheRecordStoreWrites) {
    Begin(Path("plain"));
    Begin(Path("qt"));
    const DrawAppended appended =
        AppendCommandLineDraw(Path("plain").toStdString(), GetParam().Plain());
    ASSERT_EQ(appended.outcome, DrawAppended::Outcome::kRecorded) << appended.message;
    EXPECT_EQ(appended.number, 2);
    EXPECT_EQ(appended.message, "");
    const Appended expected = RecordStore(Path("qt")).Append(GetParam().ForTheStore());
    ASSERT_TRUE(expected.record) << expected.error;

    const std::vector<std::string> row = RowOf(Path("plain"), "draws", 2);
    EXPECT_EQ(row.size(), 24u);
    EXPECT_EQ(row, RowOf(Path("qt"), "draws", 2));
    // The same head, but for the stamp, which is of each file as its writer left it.
    const auto headOf = [](const QString& path) {
        const QByteArray stamp =
            "stamp=" +
            QByteArray::fromStdString(plain::FileStamp(QFile::encodeName(path).toStdString())) +
            "\n";
        const QByteArray head = Contents(path + ".head");
        EXPECT_TRUE(head.endsWith(stamp)) << head.toStdString();
        return head.chopped(stamp.size());
    };
    EXPECT_EQ(headOf(Path("plain")), headOf(Path("qt")));
    const Verification verification = RecordStore(Path("plain")).Verify();
    EXPECT_TRUE(verification.Holds()) << verification.error;
    EXPECT_EQ(verification.count, 2);
    EXPECT_EQ(QDir(QFileInfo(Path("plain")).path()).entryList(QDir::Files),
              QStringList({"records.sqlite3", "records.sqlite3.head"}));
}

INSTANTIATE_TEST_SUITE_P(
    Draws, SameRowTest,
    ::testing::Values(
        Drawn{"Bare", false, core::Severity::kNormal, "", "", "", false},
        Drawn{"Planned", true, core::Severity::kNormal, "", "", "", false},
        Drawn{"Tightened", true, core::Severity::kTightened, "", "", "", false},
        Drawn{"Reduced", true, core::Severity::kReduced, "", "", "", false},
        Drawn{"Lot", false, core::Severity::kNormal, "部品Ａ", "L-1", "山田　太郎", true},
        Drawn{"InspectorOnly", false, core::Severity::kNormal, "", "", "佐藤", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Unusual {
    const char* name;
    std::function<void(const QString& path)> make;  // done to a store of one draw
    friend void PrintTo(const Unusual& u, std::ostream* os) { *os << u.name; }
};

class HandOverTest : public PlainAppendTest, public ::testing::WithParamInterface<Unusual> {};

void Sql(const QString& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// What the record store does with each is its own to do: a draw without Qt writes nothing.
TEST_P(HandOverTest, WritesNothingAndLeavesItToTheRecordStore) {
    Begin(Path());
    GetParam().make(Path());
    const QString folder = QFileInfo(Path()).path();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::System);
    const QByteArray store = Contents(Path());
    const QByteArray head = Contents(Path() + ".head");

    const DrawAppended appended = AppendCommandLineDraw(
        Path().toStdString(), Drawn{"", false, {}, "", "", "", false}.Plain());
    EXPECT_EQ(appended.outcome, DrawAppended::Outcome::kHandedOver) << appended.message;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), files);
    EXPECT_EQ(Contents(Path()), store);
    EXPECT_EQ(Contents(Path() + ".head"), head);
}

const Unusual kUnusual[] = {
    Unusual{"NoStoreYet",
            [](const QString& path) { QDir(QFileInfo(path).path()).removeRecursively(); }},
    Unusual{"AnEmptyFile", [](const QString& path) { Write(path, {}); }},
    Unusual{"NotADatabase", [](const QString& path) { Write(path, QByteArray(4096, 'x')); }},
    Unusual{"AnOlderSchema", [](const QString& path) { Sql(path, "PRAGMA user_version=4"); }},
    Unusual{"ANewerSchema",
            [](const QString& path) {
                const std::string newer =
                    "PRAGMA user_version=" + std::to_string(plain::kSchemaVersion + 1);
                Sql(path, newer.c_str());
            }},
    Unusual{"NoEntries",
            [](const QString& path) {
                Sql(path, "DELETE FROM draws");
                QFile::remove(path + ".head");
            }},
    Unusual{"WalMode", [](const QString& path) { Sql(path, "PRAGMA journal_mode=WAL"); }},
    Unusual{"AJournalBeside", [](const QString& path) { Write(path + "-journal", {}); }},
    Unusual{"RecordsMissingFromTheEnd",
            [](const QString& path) {
                Write(path + ".head", "tolbek head\nnumber=5\nhash=" + QByteArray(64, 'a') + "\n");
            }},
    // The head names the very number the next draw would take: the last record was deleted.
    Unusual{"TheLastRecordDeleted",
            [](const QString& path) {
                Write(path + ".head", "tolbek head\nnumber=2\nhash=" + QByteArray(64, 'a') + "\n");
            }},
    Unusual{"AHeadOfAnotherForm", [](const QString& path) { Write(path + ".head", "head"); }},
#ifndef _WIN32  // a mode; Windows' access lists: tests/records/plain
    Unusual{"ReadableByOthers", [](const QString& path) { chmod(QFile::encodeName(path), 0640); }},
#endif
    Unusual{"ALink",
            [](const QString& path) {
                QFile::rename(path, path + ".real");
                QFile::link(path + ".real", path);
            }},
};

INSTANTIATE_TEST_SUITE_P(Stores, HandOverTest, ::testing::ValuesIn(kUnusual),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32  // the zones by name and the folders by variable are POSIX's
// Local time with its offset, as the record store writes a moment, wherever the station is.
TEST(PlainMoment, IsTheRecordStoresText) {
    const char* const old = std::getenv("TZ");
    const std::string kept = old == nullptr ? "" : old;
    for (const char* zone : {"Asia/Tokyo", "UTC", "America/St_Johns", "Europe/Dublin",
                             "Pacific/Chatham", "Africa/Monrovia", "America/Sao_Paulo"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const std::int64_t moment :
             {kDrawnAt, std::int64_t{1782864000}, std::int64_t{-315619200}, std::int64_t{0},
              std::int64_t{10413792000}}) {
            EXPECT_EQ(QString::fromStdString(plain::LocalMomentText(moment)),
                      MomentText(QDateTime::fromSecsSinceEpoch(moment)))
                << zone << " " << moment;
        }
    }
    old == nullptr ? unsetenv("TZ") : setenv("TZ", kept.c_str(), 1);
    tzset();
}

// The store tolbek-draw writes without Qt is the one its records module opens, or none.
TEST(PlainStorePath, IsTheRecordStoresOwnOrNone) {
    QCoreApplication::setApplicationName(QStringLiteral("tolbek"));
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    struct Case {
        const char* home;
        const char* data;
        bool known;
    };
    for (const Case& each :
         {Case{"/home/yamada", nullptr, true}, Case{"/home/yamada", "", true},
          Case{"/home/yamada", "/srv/data", true}, Case{"/home/yamada", "relative/data", false},
          Case{"/home/yamada/", nullptr, false}, Case{"/home//yamada", nullptr, false},
          Case{"/home/yamada", "/srv/../data", false}}) {
        qputenv("HOME", each.home);
        each.data == nullptr ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", each.data);
        const std::optional<std::string> path = plain::CommandLineStorePath();
        EXPECT_EQ(path.has_value(), each.known)
            << each.home << " " << (each.data ? each.data : "-");
        if (path) {
            EXPECT_EQ(QString::fromStdString(*path), RecordStore::DefaultPath());
        }
    }
    qputenv("HOME", home);
    data.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", data);
}
#else
// The store tolbek-draw writes without Qt is the one its records module opens.
TEST(PlainStorePath, IsTheRecordStoresOwn) {
    QCoreApplication::setApplicationName(QStringLiteral("tolbek"));
    const std::optional<std::string> path = plain::CommandLineStorePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QString::fromStdString(*path), RecordStore::DefaultPath());
}
#endif

}  // namespace
}  // namespace records
