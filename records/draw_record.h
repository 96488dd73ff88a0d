#pragma once

// One draw as it is kept: what was drawn, when, from where, and the link of the hash chain that
// ties it to the record before it.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace records {

enum class Origin { kInputWindow, kCommandLine };

// The sampling plan the sample size came from, when it came from one.
struct Plan {
    QString level;                  // S-1 .. S-4, I, II, III
    QString aql;                    // as the table writes it, "1.0"; empty without one
    QString letter;                 // the code letter of the plan used
    std::optional<int> acceptance;  // Ac and Re, with an AQL only
    std::optional<int> rejection;
    friend bool operator==(const Plan&, const Plan&) = default;
};

struct Draw {
    QDateTime drawnAt;  // to the second, with its offset from UTC
    int lotSize = 0;
    int sampleCount = 0;
    std::vector<std::int16_t> sample;  // sorted
    Origin origin = Origin::kInputWindow;
    QString version = QStringLiteral(TOLBEK_VERSION);
    std::optional<Plan> plan;
};

struct Record {
    qint64 number = 0;  // 1, 2, 3, ... in its store
    Draw draw;
    QString previousHash;  // the hash of record number - 1; zeros for the first
    QString hash;          // SHA-256 of CanonicalText, in hex
};

// "2026-12-20T09:32:02+09:00": local time with its offset, to the second; an offset with
// seconds (old local mean times) keeps them: "+09:18:59".
QString MomentText(const QDateTime& moment);
// The moment of a MomentText, or an invalid one when the text is not of that form.
QDateTime MomentOf(const QString& text);
QString OriginText(Origin origin);   // as it is stored: "window" or "command line"
QString OriginLabel(Origin origin);  // as a person reads it: 入力画面, コマンドライン
QString PlanText(const std::optional<Plan>& plan);  // "II 1.0 H 1 2", empty without a plan
QString SampleText(const std::vector<std::int16_t>& sample);  // "3 17 52"

// What the hash covers: every field of the record and the previous record's hash, so that a
// changed field, a deleted record or two records swapped all break the chain.
QByteArray CanonicalText(qint64 number, const Draw& draw, const QString& previousHash);
QString HashOf(qint64 number, const Draw& draw, const QString& previousHash);
inline const QString kFirstPreviousHash = QString(64, QLatin1Char('0'));

}  // namespace records
