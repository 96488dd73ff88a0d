// The check of a store's whole chain (RecordStore::Verify), and the Merkle root a checkpoint or a
// printed sheet signs (ChainLeaves, RootOf), over 100,000 and 1,000,000 records, beside the
// fastest honest way to check the same bytes: reading the records' canonical texts from a file
// and hashing each with SHA-256. In turn, round after round, compared by medians.
//   verify_bench [ROUNDS]

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/filled_store.h"
#include "bench/median.h"
#include "records/chain_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(const auto& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const QTemporaryDir scratch;
    for (const int count : {100000, 1000000}) {
        const QString store = scratch.filePath(QStringLiteral("%1/records.sqlite3").arg(count));
        std::vector<QByteArray> texts;
        FillStore(store, count, &texts);
        std::vector<qsizetype> lengths;
        QFile file(scratch.filePath(QStringLiteral("%1.texts").arg(count)));
        file.open(QIODevice::WriteOnly);
        for (const QByteArray& text : texts) {
            file.write(text);
            lengths.push_back(text.size());
        }
        file.close();
        texts = {};

        std::vector<double> verify;
        std::vector<double> tree;
        std::vector<double> hashing;
        for (int round = 0; round < rounds; ++round) {
            verify.push_back(SecondsOf([&] {
                if (!records::RecordStore(store).Verify().Holds()) {
                    std::fprintf(stderr, "the filled store does not verify\n");
                    std::exit(1);
                }
            }));
            tree.push_back(SecondsOf([&] {
                const auto leaves = records::ChainLeaves(records::RecordStore(store));
                if (!leaves || std::ssize(*leaves) != count) {
                    std::fprintf(stderr, "the filled store's leaves are not all read\n");
                    std::exit(1);
                }
                if (records::plain::merkle::RootOf(*leaves)[0] == 0xFF) std::printf(" ");
            }));
            hashing.push_back(SecondsOf([&] {
                file.open(QIODevice::ReadOnly);
                const QByteArray bytes = file.readAll();
                file.close();
                qsizetype at = 0;
                QByteArray last;
                for (const qsizetype length : lengths) {
                    last = QCryptographicHash::hash(QByteArrayView(bytes).sliced(at, length),
                                                    QCryptographicHash::Sha256);
                    at += length;
                }
                if (last.isEmpty()) std::exit(1);
            }));
        }
        std::printf("%d records: verify %.3f s, reading and hashing the same bytes %.3f s\n", count,
                    Median(verify), Median(hashing));
        std::printf("verify / reading and hashing the same bytes, %d records = %.2f\n", count,
                    Median(verify) / Median(hashing));
        std::printf("%d records: the checkpoint's Merkle root %.3f s\n", count, Median(tree));
        std::printf("Merkle root / reading and hashing the same bytes, %d records = %.2f\n", count,
                    Median(tree) / Median(hashing));
    }
}
