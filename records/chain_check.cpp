#include "records/chain_check.h"

namespace records {

QString RecordRange(qint64 first, qint64 last) {
    return first == last ? QStringLiteral("記録 %1").arg(first)
                         : QStringLiteral("記録 %1〜%2").arg(first).arg(last);
}

QString ChainBreak::Place() const {
    return between ? QStringLiteral("%1-%2").arg(before).arg(at) : QString::number(at);
}

ChainCheck::ChainCheck(std::optional<Head> head, QString headPath)
    : head_(std::move(head)), headPath_(std::move(headPath)) {}

void ChainCheck::Break(qint64 before, qint64 at, bool between, QString text) {
    verification_.broken = ChainBreak{before, at, between, std::move(text)};
}

bool ChainCheck::Add(const StoredRow& row) {
    const qint64 number = row.number;
    const qint64 expected = lastNumber_ + 1;
    if (number != expected) {
        // Numbers are read in order, so a lower one is one no record was ever given.
        if (number < expected) {
            Break(
                lastNumber_, number, false,
                QStringLiteral("記録番号 %1 は Tolbek の付ける番号ではありません（書き換えの疑い）")
                    .arg(number));
        } else {
            Break(lastNumber_, number, true,
                  QStringLiteral("%1 がありません（削除の疑い）")
                      .arg(RecordRange(expected, number - 1)));
        }
        return false;
    }
    if (!row.notAsWritten.isEmpty()) {
        Break(lastNumber_, number, false,
              QStringLiteral("記録 %1 の%2が Tolbek の書く形ではありません（書き換えの疑い）")
                  .arg(number)
                  .arg(row.notAsWritten));
        return false;
    }
    if (row.hash != row.HashOfContent()) {
        Break(
            lastNumber_, number, false,
            QStringLiteral("記録 %1 の内容がハッシュと一致しません（書き換えの疑い）").arg(number));
        return false;
    }
    if (row.previousHash != (lastNumber_ == 0 ? kFirstPreviousHash : lastHash_)) {
        if (lastNumber_ == 0) {
            Break(0, 1, false,
                  QStringLiteral("記録 1 が最初の記録としてつながっていません（書き換えの疑い）"));
        } else {
            Break(lastNumber_, number, true,
                  QStringLiteral("記録 %1 と %2 の間で鎖が切れています（記録 %1 の書き換え、または"
                                 "記録の削除・入れ替えの疑い）")
                      .arg(lastNumber_)
                      .arg(number));
        }
        return false;
    }
    // A draw takes its time before it waits its turn to be written (up to the store's busy
    // timeout), so draws made at once may come a few seconds out of order; more is worth a word.
    constexpr qint64 kDrawsAtOnce = 60;
    if (lastMoment_.isValid() && row.moment.secsTo(lastMoment_) > kDrawsAtOnce) {
        verification_.warnings << QStringLiteral(
                                      "記録 %1 の%2 %3 は前の記録の %4 より前です（時計の"
                                      "調整か、書き換えの疑い）")
                                      .arg(number)
                                      .arg(row.momentName, MomentText(row.moment),
                                           MomentText(lastMoment_));
    }
    ++verification_.count;
    ++(row.kind == QLatin1String("draw")       ? verification_.draws
       : row.kind == QLatin1String("result")   ? verification_.results
       : row.kind == QLatin1String("decision") ? verification_.decisions
       : row.kind == QLatin1String("item")     ? verification_.items
                                               : verification_.signatures);
    lastNumber_ = number;
    lastHash_ = row.hash;
    lastMoment_ = row.moment;
    if (head_ && number == head_->number) hashAtHead_ = row.hash;
    return true;
}

Verification ChainCheck::Finish(bool wholeChain) {
    if (verification_.broken || !wholeChain) return verification_;
    if (!head_) {
        if (verification_.count > 0) {
            verification_.warnings << QStringLiteral(
                                          "先頭ファイル %1 がないため、末尾の記録が削除されていな"
                                          "いかは確かめられません")
                                          .arg(headPath_);
        }
    } else if (head_->number > lastNumber_) {
        Break(lastNumber_, lastNumber_ + 1, true,
              QStringLiteral("末尾の%1 がありません（削除の疑い。先頭ファイルは記録 %2 まで"
                             "あったことを示しています）")
                  .arg(RecordRange(lastNumber_ + 1, head_->number))
                  .arg(head_->number));
    } else if (hashAtHead_ != head_->hash) {
        Break(head_->number - 1, head_->number, false,
              QStringLiteral("記録 %1 が先頭ファイルの控えと一致しません（書き換えの疑い）")
                  .arg(head_->number));
    }
    return verification_;
}

QString Verification::CountText() const {
    QStringList kinds{QStringLiteral("抽出 %1 件").arg(draws)};
    if (results > 0) kinds << QStringLiteral("検査結果 %1 件").arg(results);
    if (decisions > 0) kinds << QStringLiteral("判断 %1 件").arg(decisions);
    if (items > 0) kinds << QStringLiteral("品目の定義 %1 件").arg(items);
    if (signatures > 0) kinds << QStringLiteral("署名 %1 件").arg(signatures);
    return QStringLiteral("全 %1 件の記録（%2）").arg(count).arg(kinds.join(QStringLiteral("・")));
}

}  // namespace records
