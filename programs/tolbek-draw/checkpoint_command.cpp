// --station-key, --checkpoint and --verify-checkpoint: the chain's size and Merkle root, signed
// with the station's key, and checked later against the chain as it then stands; --prove and
// --check-proof: one entry shown to be in a signed tree, or today's tree to extend an older
// checkpoint (--prove-consistency), checked with nothing but the key.

#include <QFile>
#include <vector>

#include "ledger/ledger_checkpoints.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/chain_tree.h"
#include "records/plain/checkpoint.h"

namespace tolbek_draw {

namespace {

namespace checkpoint = records::plain::checkpoint;
namespace merkle = records::plain::merkle;

std::optional<checkpoint::Key> KeyOrSayWhyNot(const records::RecordStore& store) {
    auto key = ledger::SigningKey(store);
    if (!key) {
        Tell(key.error());
        return std::nullopt;
    }
    return *std::move(key);
}

// The chain's leaves, as ChainLeaves reads them; nothing after saying why not.
std::optional<std::vector<merkle::Hash>> Leaves(const records::RecordStore& store,
                                                qint64 most = std::numeric_limits<qint64>::max(),
                                                records::KeptEntry* kept = nullptr) {
    auto leaves = records::ChainLeaves(store, most, kept);
    if (!leaves) {
        Tell(leaves.error());
        return std::nullopt;
    }
    return *std::move(leaves);
}

// The text of the file `path`, up to `most` bytes; nothing after saying why not.
std::optional<std::string> FileText(const std::string& path, qint64 most) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(QStringLiteral("%1 を読めません（%2）").arg(file.fileName(), file.errorString()));
        return std::nullopt;
    }
    return file.read(most).toStdString();
}

// The checkpoint in the file `path`, signed with `verifier`; nothing after saying why not.
std::optional<checkpoint::Checkpoint> SignedCheckpointIn(const std::string& path,
                                                         const std::string& verifier) {
    const auto note = FileText(path, 64 * 1024);
    if (!note) return std::nullopt;
    auto held = checkpoint::Verified(*note, verifier);
    if (!held) {
        Tell(
            QStringLiteral("チェックポイントの署名がこの鍵で確かめられません"
                           "（書き換えられたか、別のステーションの鍵です）"));
    }
    return held;
}

// Whether the first `held.size` of `leaves` are the checkpoint's tree; false after saying how
// they are not.
bool Extends(const std::vector<merkle::Hash>& leaves, const checkpoint::Checkpoint& held) {
    if (leaves.size() < held.size) {
        Tell(QStringLiteral("記録は %1 件しかありません。チェックポイントの %2 件のうち、後ろの"
                            "記録が消されています")
                 .arg(leaves.size())
                 .arg(held.size));
        return false;
    }
    if (merkle::RootOf(std::span(leaves).first(held.size)) != held.root) {
        Tell(QStringLiteral("チェックポイントの %1 件の中の記録が、変えられたか、消されたか、"
                            "並べ替えられています")
                 .arg(held.size));
        return false;
    }
    return true;
}

QString SizeAndRoot(const checkpoint::Checkpoint& held) {
    return QString::number(held.size) + QLatin1Char('\t') +
           QString::fromStdString(merkle::Hex(held.root));
}

}  // namespace

int StationKeyCommand(const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    if (!key) return kRefused;
    Out() << QString::fromStdString(checkpoint::VerifierKey(*key)) << '\n';
    return Finished(kDone);
}

int CheckpointCommand(const records::RecordStore& store) {
    const auto signed_ = ledger::SignedChain(store);
    if (!signed_) return Fail(kRefused, signed_.error());
    Out() << QString::fromStdString(signed_->note);
    Tell(QStringLiteral("記録 %1 件のチェックポイントです。公開鍵は --station-key で出力します")
             .arg(signed_->size));
    return Finished(kDone);
}

int VerifyCheckpointCommand(const Request& request, const records::RecordStore& store) {
    std::string verifier = request.key;
    if (verifier.empty()) {
        const auto key = KeyOrSayWhyNot(store);
        if (!key) return kRefused;
        verifier = checkpoint::VerifierKey(*key);
    }
    const auto held = SignedCheckpointIn(request.file, verifier);
    const auto leaves = held ? Leaves(store, static_cast<qint64>(held->size)) : std::nullopt;
    if (!leaves || !Extends(*leaves, *held)) return kRefused;
    Out() << SizeAndRoot(*held) << '\n';
    Tell(QStringLiteral("今の記録は、チェックポイントの %1 件をそのまま含んでいます")
             .arg(held->size));
    return Finished(kDone);
}

int ProveCommand(const Request& request, const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    records::KeptEntry kept{request.number, std::nullopt, {}};
    const auto leaves =
        key ? Leaves(store, std::numeric_limits<qint64>::max(), &kept) : std::nullopt;
    if (!leaves) return kRefused;
    if (!kept.index)
        return Fail(kRefused, QStringLiteral("記録番号 %1 の記録はありません").arg(request.number));
    const checkpoint::Proof proof{*kept.index, kept.text,
                                  merkle::InclusionProof(*leaves, *kept.index),
                                  checkpoint::SignedTree(*key, *leaves)};
    Out() << QString::fromStdString(checkpoint::ProofText(proof));
    Tell(QStringLiteral("記録 %1 が %2 件の鎖にあることの証明です。--check-proof と公開鍵"
                        "（--station-key）だけで確かめられます")
             .arg(request.number)
             .arg(leaves->size()));
    return Finished(kDone);
}

int ProveConsistencyCommand(const Request& request, const records::RecordStore& store) {
    const auto key = KeyOrSayWhyNot(store);
    const auto older =
        key ? SignedCheckpointIn(request.file, checkpoint::VerifierKey(*key)) : std::nullopt;
    const auto leaves = older ? Leaves(store) : std::nullopt;
    if (!leaves || !Extends(*leaves, *older)) return kRefused;
    // Signing is deterministic: the older note signed again is the note the auditor holds.
    const checkpoint::Consistency consistency{merkle::ConsistencyProof(*leaves, older->size),
                                              checkpoint::SignedNote(*older, *key),
                                              checkpoint::SignedTree(*key, *leaves)};
    Out() << QString::fromStdString(checkpoint::ConsistencyText(consistency));
    Tell(QStringLiteral("今の %1 件の鎖が、チェックポイントの %2 件を伸ばしただけであることの"
                        "証明です。--check-proof と公開鍵だけで確かめられます")
             .arg(leaves->size())
             .arg(older->size));
    return Finished(kDone);
}

int CheckProofCommand(const Request& request) {
    const auto text = FileText(request.file, 16 * 1024 * 1024);
    if (!text) return kRefused;
    const QString refused =
        QStringLiteral("証明が成り立ちません（書き換えられたか、別のステーションの鍵です）");
    if (checkpoint::IsConsistencyText(*text)) {
        const auto extension = checkpoint::ProvenExtension(*text, request.key);
        if (!extension) return Fail(kRefused, refused);
        Out() << SizeAndRoot(extension->older) << '\n' << SizeAndRoot(extension->newer) << '\n';
        Tell(QStringLiteral("証明は成り立ちます：%1 件の鎖は、%2 件のチェックポイントを伸ばした"
                            "だけです。古い根が手元の控えと同じかを確かめてください")
                 .arg(extension->newer.size)
                 .arg(extension->older.size));
        return Finished(kDone);
    }
    const auto proven = checkpoint::ProvenEntry(*text, request.key);
    if (!proven) return Fail(kRefused, refused);
    Out() << QString::fromStdString(*proven);
    Tell(QStringLiteral("証明は成り立ちます：この記録は署名されたチェックポイントの鎖にあります"));
    return Finished(kDone);
}

}  // namespace tolbek_draw
