// --station-key, --checkpoint and --verify-checkpoint: the chain's size and Merkle root, signed
// with the station's key, and checked later against the chain as it then stands; --prove and
// --check-proof: one entry shown to be in a signed tree, checked with nothing but the key.

#include <QFile>
#include <QSysInfo>
#include <vector>

#include "ledger/ledger_settings.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/plain/checkpoint.h"

namespace tolbek_draw {

namespace {

namespace checkpoint = records::plain::checkpoint;
namespace merkle = records::plain::merkle;

// The station a checkpoint is of: its name on the shared ledger, else the machine's.
std::string StationName() {
    const auto ledger = ledger::ConfiguredLedger();
    QString name =
        ledger && !ledger->station.isEmpty() ? ledger->station : QSysInfo::machineHostName();
    if (name.isEmpty()) name = QStringLiteral("station");
    for (QChar& c : name) {
        if (c.isSpace() || c == QLatin1Char('+')) c = QLatin1Char('_');
    }
    return (QStringLiteral("tolbek/") + name).toStdString();
}

std::optional<checkpoint::Key> KeyOrSayWhyNot(const records::RecordStore& store) {
    auto key = checkpoint::StationKey(store.Path().toStdString(), StationName());
    if (!key) {
        Tell(QStringLiteral("署名の鍵を使えません: ") + QString::fromStdString(key.error()));
        return std::nullopt;
    }
    return *key;
}

// The leaves of the chain's first `most` entries (all of them by default), a page at a time;
// the text of the entry numbered `kept->number` into `kept`, with its place among them.
struct KeptEntry {
    qint64 number = 0;
    std::optional<std::size_t> index;
    std::string text;
};

std::optional<std::vector<merkle::Hash>> Leaves(const records::RecordStore& store,
                                                qint64 most = std::numeric_limits<qint64>::max(),
                                                KeptEntry* kept = nullptr) {
    std::vector<merkle::Hash> leaves;
    for (qint64 after = 0; std::ssize(leaves) < most;) {
        const auto entries = store.EntriesAfter(after, 10000);
        if (!entries) {
            Tell(entries.error());
            return std::nullopt;
        }
        if (entries->empty()) break;
        for (const records::ChainEntry& entry : *entries) {
            if (std::ssize(leaves) == most) break;
            const std::string_view text(entry.text.constData(),
                                        static_cast<std::size_t>(entry.text.size()));
            if (kept != nullptr && entry.number == kept->number) {
                kept->index = leaves.size();
                kept->text = std::string(text);
            }
            leaves.push_back(merkle::LeafHash(text));
            after = entry.number;
        }
    }
    return leaves;
}

// A checkpoint of `leaves`, signed with the station's key.
std::string SignedCheckpoint(const checkpoint::Key& key, const std::vector<merkle::Hash>& leaves) {
    return checkpoint::SignedNote({key.name, leaves.size(), merkle::RootOf(leaves)}, key);
}

}  // namespace

int StationKeyCommand(const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    if (!key) return kRefused;
    Out() << QString::fromStdString(checkpoint::VerifierKey(*key)) << '\n';
    return Finished(kDone);
}

int CheckpointCommand(const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    const auto leaves = key ? Leaves(store) : std::nullopt;
    if (!leaves) return kRefused;
    Out() << QString::fromStdString(SignedCheckpoint(*key, *leaves));
    Tell(QStringLiteral("記録 %1 件のチェックポイントです。公開鍵は --station-key で出力します")
             .arg(leaves->size()));
    return Finished(kDone);
}

int VerifyCheckpointCommand(const Request& request, const records::RecordStore& store) {
    QFile file(QString::fromStdString(request.file));
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(
            kRefused,
            QStringLiteral("%1 を読めません（%2）").arg(file.fileName(), file.errorString()));
    }
    const QByteArray note = file.read(64 * 1024);
    std::string verifier = request.key;
    if (verifier.empty()) {
        const auto key = KeyOrSayWhyNot(store);
        if (!key) return kRefused;
        verifier = checkpoint::VerifierKey(*key);
    }
    const auto held =
        checkpoint::Verified({note.constData(), static_cast<std::size_t>(note.size())}, verifier);
    if (!held) {
        return Fail(kRefused, QStringLiteral("チェックポイントの署名がこの鍵で確かめられません"
                                             "（書き換えられたか、別のステーションの鍵です）"));
    }
    const auto leaves = Leaves(store, static_cast<qint64>(held->size));
    if (!leaves) return kRefused;
    if (leaves->size() < held->size) {
        return Fail(kRefused, QStringLiteral("記録は %1 件しかありません。チェックポイントの %2 件"
                                             "のうち、後ろの記録が消されています")
                                  .arg(leaves->size())
                                  .arg(held->size));
    }
    if (merkle::RootOf(*leaves) != held->root) {
        return Fail(kRefused, QStringLiteral("チェックポイントの %1 件の中の記録が、変えられたか、"
                                             "消されたか、並べ替えられています")
                                  .arg(held->size));
    }
    Out() << held->size << '\t' << QString::fromStdString(merkle::Hex(held->root)) << '\n';
    Tell(QStringLiteral("今の記録は、チェックポイントの %1 件をそのまま含んでいます")
             .arg(held->size));
    return Finished(kDone);
}

int ProveCommand(const Request& request, const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    KeptEntry kept{request.number, std::nullopt, {}};
    const auto leaves =
        key ? Leaves(store, std::numeric_limits<qint64>::max(), &kept) : std::nullopt;
    if (!leaves) return kRefused;
    if (!kept.index)
        return Fail(kRefused, QStringLiteral("記録番号 %1 の記録はありません").arg(request.number));
    const checkpoint::Proof proof{*kept.index, kept.text,
                                  merkle::InclusionProof(*leaves, *kept.index),
                                  SignedCheckpoint(*key, *leaves)};
    Out() << QString::fromStdString(checkpoint::ProofText(proof));
    Tell(QStringLiteral("記録 %1 が %2 件の鎖にあることの証明です。--check-proof と公開鍵"
                        "（--station-key）だけで確かめられます")
             .arg(request.number)
             .arg(leaves->size()));
    return Finished(kDone);
}

int CheckProofCommand(const Request& request) {
    QFile file(QString::fromStdString(request.file));
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(
            kRefused,
            QStringLiteral("%1 を読めません（%2）").arg(file.fileName(), file.errorString()));
    }
    const QByteArray text = file.read(16 * 1024 * 1024);
    const auto proven = checkpoint::ProvenEntry(
        {text.constData(), static_cast<std::size_t>(text.size())}, request.key);
    if (!proven) {
        return Fail(kRefused, QStringLiteral("証明が成り立ちません（書き換えられたか、別の"
                                             "ステーションの鍵です）"));
    }
    Out() << QString::fromStdString(*proven);
    Tell(QStringLiteral("証明は成り立ちます：この記録は署名されたチェックポイントの鎖にあります"));
    return Finished(kDone);
}

}  // namespace tolbek_draw
