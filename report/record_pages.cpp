#include "report/record_pages.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <array>
#include <functional>
#include <vector>

// After the standard library: it needs its declarations.
#include <qrencode.h>

#include "faces/japanese_faces.h"
#include "faces/phrase_lines.h"
#include "oc_chart/oc_figure.h"
#include "records/csv.h"
#include "records/plain/checkpoint.h"

namespace report {

namespace {

// The row count, the cell width and the ordinal at the start of a row all follow from this.
constexpr int kColumns = 10;

// Lengths on the page in millimetres, painted in the device's own units.
class Page final {
public:
    explicit Page(QPagedPaintDevice& device)
        : device_(device),
          dotsPerMm_(device.logicalDpiX() / 25.4),
          area_(device.pageLayout().paintRectPixels(device.logicalDpiX())) {}
    qreal Mm(qreal mm) const { return mm * dotsPerMm_; }
    qreal Width() const { return area_.width(); }
    qreal Height() const { return area_.height(); }
    // The height `text` takes in `font` over the page's width, every line wrapped, none cut.
    qreal HeightOf(const QString& text, const QFont& font) const {
        return HeightOf(text, font, Width());
    }
    qreal HeightOf(const QString& text, const QFont& font, qreal width) const {
        return Metrics(font)
            .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text)
            .height();
    }
    QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, &device_); }

private:
    QPagedPaintDevice& device_;
    qreal dotsPerMm_;
    QRect area_;
};

// LayoutOf measures the heading, result and caption in this font and PaintPages paints them in it,
// so the size is set here for both.
QFont HeadingFont() {
    return faces::GothicFont(10.5, false);
}

// The plan's phrases, each with the mark that joins it to the next, so that a line breaks only
// between them.
QStringList PlanPhrases(const records::Plan& plan) {
    QStringList phrases{
        QStringLiteral("抜取方式：JIS Z 9015-1 %1・").arg(records::SeverityLabel(plan.severity)),
        QStringLiteral("検査水準 %1・").arg(plan.level),
        QStringLiteral("サンプル文字 %1").arg(plan.letter)};
    if (plan.IsDouble()) {
        phrases << QStringLiteral("・AQL %1").arg(plan.aql) << QStringLiteral("・2 回抜取方式：")
                << QStringLiteral("第 1 サンプル Ac1 %1 Re1 %2・")
                       .arg(*plan.acceptance)
                       .arg(*plan.rejection)
                << QStringLiteral("2 つのサンプルの累計 Ac2 %1 Re2 %2")
                       .arg(*plan.acceptance2)
                       .arg(plan.rejection2.value_or(0));
    } else if (!plan.aql.isEmpty() && plan.acceptance && plan.rejection) {
        phrases << QStringLiteral("・AQL %1").arg(plan.aql)
                << QStringLiteral("・合格判定個数 Ac %1").arg(*plan.acceptance)
                << QStringLiteral("・不合格判定個数 Re %1").arg(*plan.rejection);
    }
    if (plan.measure == core::Measure::kNonconformities)
        phrases << QStringLiteral("・100 アイテム当たり不適合数");
    return phrases;
}

// A class of defect's plan, and the drawn items it is judged on.
QString ClassLine(const records::ClassPlan& each) {
    // A class's plan must have its acceptance and rejection numbers, as both are dereferenced
    // without a test.
    QString line = QStringLiteral("区分 %1：%2・AQL %3・サンプル文字 %4・n %5・Ac %6・Re %7")
                       .arg(each.name, records::SeverityLabel(each.plan.severity), each.plan.aql,
                            each.plan.letter)
                       .arg(each.sampleSize)
                       .arg(*each.plan.acceptance)
                       .arg(*each.plan.rejection);
    if (each.plan.measure == core::Measure::kNonconformities)
        line += QStringLiteral("・100 アイテム当たり不適合数");
    // An empty list means that the class is judged on the whole sample, not on nothing.
    return line + QStringLiteral("　判定する番号：") +
           (each.items.empty() ? QStringLiteral("抜き取ったすべて")
                               : records::SampleText(each.items));
}

QString RecordLabel(const records::DrawRecord& record) {
    return record.number > 0 ? QStringLiteral("記録番号 %1").arg(record.number)
                             : QStringLiteral("記録されていない抽出");
}

// "2026-12-20 13:57:57 +09:00": the date and time with its offset from UTC.
QString Moment(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
           records::MomentText(moment).mid(19);
}

// What the heading says of the draw and its lot, a line each, laid out for `page`.
QStringList HeadingLines(const records::InspectedDraw& lot, const Page& page) {
    const records::Draw& draw = lot.record.draw;
    QStringList lines{
        RecordLabel(lot.record), QStringLiteral("抽出日時：%1").arg(Moment(draw.drawnAt)),
        QStringLiteral("最大数 N：%1　　抜き取り数 n：%2").arg(draw.lotSize).arg(draw.sampleCount),
        QStringLiteral("プログラム：Tolbek %1（%2）")
            .arg(draw.version, records::OriginLabel(draw.origin))};
    if (draw.plan) {
        lines << faces::BetweenPhrases(PlanPhrases(*draw.plan), page.Metrics(HeadingFont()),
                                       page.Width());
    }
    if (draw.secondOf != 0) {
        lines << QStringLiteral("記録番号 %1 の第 2 サンプル（第 1 サンプルの残りから）")
                     .arg(draw.secondOf);
    }
    for (const records::ClassPlan& each : draw.classes) lines << ClassLine(each);
    const records::Lot texts = lot.LotTexts();
    const auto blank = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("＿＿＿＿＿＿") : text;
    };
    lines << QStringLiteral("品目：%1　　ロット番号：%2　　検査者：%3")
                 .arg(blank(texts.item), blank(texts.lot), blank(texts.inspector));
    if (draw.resubmitted) lines.last() += QStringLiteral("　　再提出ロット");
    return lines;
}

// What a result says beside its counts: the items marked, why it corrects, a remark.
QStringList NoteLines(const records::Result& result) {
    QStringList lines;
    if (!result.marked.empty())
        lines << QStringLiteral("不適合品：%1").arg(records::SampleText(result.marked));
    if (!result.reason.isEmpty()) lines << QStringLiteral("訂正理由：%1").arg(result.reason);
    if (!result.remark.isEmpty()) lines << QStringLiteral("備考：%1").arg(result.remark);
    return lines;
}

// The result block of a lot of classes: each class's count and verdict, blank or recorded, then
// the lot's verdict.
QStringList ClassResultLines(const records::InspectedDraw& lot) {
    QStringList parts;
    const records::Result* result = lot.newestResult ? &lot.newestResult->result : nullptr;
    for (const records::ClassPlan& each : lot.record.draw.classes) {
        const auto count =
            result ? std::find_if(result->counts.begin(), result->counts.end(),
                                  [&](const records::ClassCount& c) { return c.name == each.name; })
                   : std::vector<records::ClassCount>::const_iterator{};
        if (!result || count == result->counts.end()) {
            parts << QStringLiteral("%1 ＿＿ 個 合格・不合格").arg(each.name);
            continue;
        }
        parts << QStringLiteral("%1 %2 個 %3（Ac %4、Re %5）")
                     .arg(each.name)
                     .arg(count->nonconforming)
                     .arg(records::VerdictLabel(count->accepted ? records::Verdict::kAccept
                                                                : records::Verdict::kReject))
                     .arg(*each.plan.acceptance)
                     .arg(*each.plan.rejection);
    }
    QStringList lines{QStringLiteral("区分ごとの数　") + parts.join(QStringLiteral("　"))};
    if (!result) {
        lines << QStringLiteral(
            "ロットの判定　合格・不合格（すべての区分が合格のとき合格）　　"
            "検査者 ＿＿＿＿＿＿　　日付 ＿＿＿＿＿＿");
        return lines;
    }
    lines << QStringLiteral("ロットの判定　%1　　検査者 %2　　日付 %3")
                 .arg(records::VerdictLabel(result->verdict),
                      result->lot.inspector.isEmpty() ? QStringLiteral("＿＿＿＿＿＿")
                                                      : result->lot.inspector,
                      result->judgedAt.toString(QStringLiteral("yyyy-MM-dd")));
    return lines + NoteLines(*result);
}

// The result's signatures, a line each: meaning, name, account, date and time with its offset;
// then, unless one approves it, a 承認者 to sign by hand.
QStringList SignatureLines(const std::vector<records::SignatureRecord>& signatures) {
    QStringList lines;
    bool approved = false;
    for (const records::SignatureRecord& entry : signatures) {
        const records::Signature& signature = entry.signature;
        approved = approved || signature.meaning == records::Meaning::kApproved;
        lines << QStringLiteral("%1　%2（%3）　　%4　　署名の記録番号 %5")
                     .arg(records::MeaningLabel(signature.meaning), signature.name,
                          signature.signer, Moment(signature.signedAt))
                     .arg(entry.number);
    }
    if (!approved) lines << QStringLiteral("承認者 ＿＿＿＿＿＿　　日付 ＿＿＿＿＿＿");
    return lines;
}

// The result itself: blanks to fill in by hand, or the recorded result.
QStringList ResultOnlyLines(const records::InspectedDraw& lot) {
    const std::vector<records::ClassPlan>& classes = lot.record.draw.classes;
    if (!classes.empty()) return ClassResultLines(lot);
    const records::Draw& draw = lot.record.draw;
    if (!lot.newestResult) {
        const bool asks = draw.plan && draw.plan->IsDouble() && draw.secondOf == 0;
        return {
            QStringLiteral("不適合品数 ＿＿＿＿ 個　　判定　合格・不合格%1　　検査者 ＿＿＿＿＿＿"
                           "　　日付 ＿＿＿＿＿＿")
                .arg(asks ? QStringLiteral("・第 2 サンプルへ") : QString()),
            QString()};
    }
    const records::Result& result = lot.newestResult->result;
    QString judgedBy = QStringLiteral("（判定者の判断）");
    if (const auto& plan = result.judgedBy; plan && result.firstCount) {
        judgedBy = QStringLiteral("（第 1 サンプルと合わせて %1 個、Ac2 %2、Re2 %3）")
                       .arg(*result.firstCount + result.nonconforming)
                       .arg(*plan->acceptance2)
                       .arg(plan->rejection2.value_or(0));
    } else if (plan) {
        judgedBy = QStringLiteral("（Ac%1 %2、Re%1 %3）")
                       .arg(plan->IsDouble() ? QStringLiteral("1") : QString())
                       .arg(*plan->acceptance)
                       .arg(*plan->rejection);
    }
    QStringList lines{QStringLiteral("不適合品数 %1 個　　判定　%2%3　　検査者 %4　　日付 %5")
                          .arg(result.nonconforming)
                          .arg(records::VerdictLabel(result.verdict), judgedBy,
                               result.lot.inspector.isEmpty() ? QStringLiteral("＿＿＿＿＿＿")
                                                              : result.lot.inspector,
                               result.judgedAt.toString(QStringLiteral("yyyy-MM-dd")))};
    return lines + NoteLines(result);
}

// The result block that closes the numbers: the result, then its signatures.
QStringList ResultLines(const records::InspectedDraw& lot) {
    return ResultOnlyLines(lot) + SignatureLines(lot.signatures);
}

// The plan as its curves read it: single, or both stages of a double plan.
core::Stages StagesOf(const records::Plan& plan, int sampleSize) {
    core::Stages stages = core::SingleStages(sampleSize, *plan.acceptance);
    if (plan.IsDouble()) {
        stages.rejection = *plan.rejection;
        stages.secondSize = sampleSize;
        stages.acceptance2 = *plan.acceptance2;
        stages.rejection2 = plan.rejection2.value_or(*plan.acceptance2 + 1);
    }
    return stages;
}

// The plan's label on its curve: "なみ検査 n=50 Ac=1", "なみ検査 n1=n2=32 Ac1=0 Re1=2 Ac2=1".
QString CurveLabel(const records::Plan& plan, int sampleSize) {
    if (!plan.IsDouble()) {
        return QStringLiteral("%1 n=%2 Ac=%3")
            .arg(records::SeverityLabel(plan.severity))
            .arg(sampleSize)
            .arg(*plan.acceptance);
    }
    return QStringLiteral("%1 n1=n2=%2 Ac1=%3 Re1=%4 Ac2=%5")
        .arg(records::SeverityLabel(plan.severity))
        .arg(sampleSize)
        .arg(*plan.acceptance)
        .arg(*plan.rejection)
        .arg(*plan.acceptance2);
}

// The small copy of the plan's OC curve under the result block, for a plan with an AQL: its
// caption with the figures read off it, and the curve.
std::optional<QString> OcCaption(const records::Draw& draw) {
    const std::optional<records::Plan> plan = records::JudgingPlan(draw);
    if (!plan || plan->aql.isEmpty()) return std::nullopt;
    return QStringLiteral("OC 曲線（%1）：%2")
        .arg(CurveLabel(*plan, draw.sampleCount),
             OcSummary(StagesOf(*plan, draw.sampleCount), plan->measure,
                       static_cast<std::uint64_t>(draw.lotSize), plan->aql));
}

void PaintOc(QPainter& painter, const Page& page, const records::Draw& draw, qreal top) {
    const std::optional<QString> caption = OcCaption(draw);
    if (!caption) return;
    const qreal captionHeight = page.HeightOf(*caption, HeadingFont());
    painter.drawText(QRectF(0, top, page.Width(), captionHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *caption);
    const records::Plan& plan = *draw.plan;
    PaintOcChart(
        MakeOcFigure({{records::SeverityLabel(plan.severity), StagesOf(plan, draw.sampleCount),
                       SeriesModel(plan.measure), true}},
                     plan.aql.toDouble(), plan.measure, static_cast<std::uint64_t>(draw.lotSize)),
        painter, QRectF(0, top + captionHeight + page.Mm(1), page.Mm(100), page.Mm(40)));
}

// The item's inspection items as a table to fill in at the bench: what is inspected, to which
// tolerance, with which instrument, then the measured value and its 合否, left blank.
constexpr qreal kInspectionRowMm = 7;
constexpr std::array<qreal, 5> kInspectionColumns{0.28, 0.26, 0.2, 0.16, 0.1};

qreal InspectionsHeight(const Page& page, const records::InspectedDraw& lot) {
    if (lot.inspections.empty()) return 0;
    return page.Mm(2) + page.Mm(kInspectionRowMm) * static_cast<qreal>(lot.inspections.size() + 1);
}

void PaintInspections(QPainter& painter, const Page& page, const records::InspectedDraw& lot,
                      qreal top) {
    if (lot.inspections.empty()) return;
    const qreal row = page.Mm(kInspectionRowMm);
    const QPen text = painter.pen();
    const QPen rule(Qt::black, page.Mm(0.3));
    const auto paintRow = [&](qreal y, const QStringList& cells, bool heading) {
        QFont font = faces::GothicFont(9, heading);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        qreal left = 0;
        for (std::size_t i = 0; i < kInspectionColumns.size(); ++i) {
            const qreal width = page.Width() * kInspectionColumns[i];
            const QRectF cell(left, y, width, row);
            painter.setPen(rule);
            painter.drawRect(cell);
            painter.setPen(text);
            const QString value = cells.value(static_cast<qsizetype>(i));
            painter.drawText(cell.adjusted(page.Mm(1), 0, -page.Mm(1), 0),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(value, Qt::ElideRight, width - page.Mm(2)));
            left += width;
        }
    };
    qreal y = top + page.Mm(2);
    paintRow(y,
             {QStringLiteral("検査項目"), QStringLiteral("規格・公差"), QStringLiteral("測定器"),
              QStringLiteral("測定値"), QStringLiteral("合否")},
             true);
    for (const records::InspectionItem& each : lot.inspections) {
        y += row;
        paintRow(y, {each.name, each.tolerance, each.instrument}, false);
    }
    painter.setFont(HeadingFont());
}

// Counts the 2 mm that PaintPages leaves above the caption. Below the caption PaintOc uses 1 mm of
// gap and 40 mm of curve, 41 of the 42 mm kept here.
qreal OcHeight(const Page& page, const records::Draw& draw) {
    const std::optional<QString> caption = OcCaption(draw);
    return caption ? page.Mm(2) + page.HeightOf(*caption, HeadingFont()) + page.Mm(42) : 0;
}

// The chain's signed checkpoint as the sheet was made: its size, its whole root and its signer
// in words, and the whole note as a QR code beside them, which an auditor keeps and later hands
// to tolbek-draw --prove-consistency, or checks with the station's key.
constexpr qreal kModuleMm = 0.35;  // a QR module: eight dots of a 600 dpi printer

struct QrCode {
    int width = 0;
    std::vector<bool> dark;  // row by row
};

QrCode QrOf(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_L);
    QrCode qr;
    if (code == nullptr) return qr;
    qr.width = code->width;
    for (int i = 0; i < code->width * code->width; ++i) qr.dark.push_back((code->data[i] & 1) != 0);
    QRcode_free(code);
    return qr;
}

// The words of a note: its size, its root in hex and its origin, the station that signs it.
QStringList CheckpointLines(const QString& note) {
    const std::string text = note.toStdString();
    const auto held = records::plain::checkpoint::Unverified(text);
    if (!held) return {};
    return {
        QStringLiteral("チェックポイント（印刷した時点の記録の鎖）：記録 %1 件").arg(held->size),
        QStringLiteral("マークル木の根 SHA-256 %1")
            .arg(QString::fromStdString(records::plain::merkle::Hex(held->root))),
        QStringLiteral("署名 %1（QR コードは署名付きチェックポイントの全文）")
            .arg(QString::fromStdString(held->origin))};
}

qreal CheckpointHeight(const Page& page, const QrCode& qr) {
    return qr.width == 0 ? 0 : page.Mm(3) + page.Mm(kModuleMm * (qr.width + 4));
}

void PaintCheckpoint(QPainter& painter, const Page& page, const QString& note, const QrCode& qr,
                     qreal top) {
    const qreal module = page.Mm(kModuleMm);
    const qreal side = module * (qr.width + 4);  // with its quiet zone
    const qreal left = page.Width() - side;
    top += page.Mm(3);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < qr.width; ++y) {
        for (int x = 0; x < qr.width; ++x) {
            if (qr.dark[static_cast<std::size_t>(y * qr.width + x)])
                painter.drawRect(
                    QRectF(left + module * (x + 2), top + module * (y + 2), module, module));
        }
    }
    painter.restore();
    painter.setFont(faces::GothicFont(8, false));
    painter.drawText(QRectF(0, top + module * 2, left - page.Mm(2), side),
                     Qt::AlignLeft | Qt::AlignTop, CheckpointLines(note).join(QLatin1Char('\n')));
    painter.setFont(HeadingFont());
}

// The box for the inspector's seal (印), at the right of the result block, which its lines leave
// free.
constexpr qreal kSealMm = 18;

qreal ResultWidth(const Page& page) {
    return page.Width() - page.Mm(kSealMm + 4);
}

// The result block's lines beside the seal, each broken only between its fields.
QString ResultText(const records::InspectedDraw& lot, const Page& page) {
    const QString gap = QStringLiteral("　　");
    QStringList laid;
    for (const QString& line : ResultLines(lot)) {
        QStringList fields = line.split(gap);
        for (qsizetype i = 0; i + 1 < fields.size(); ++i) fields[i] += gap;
        laid << faces::BetweenPhrases(fields, page.Metrics(HeadingFont()), ResultWidth(page));
    }
    return laid.join(QLatin1Char('\n'));
}

void PaintSeal(QPainter& painter, const Page& page, qreal top) {
    const QRectF seal(page.Width() - page.Mm(kSealMm), top, page.Mm(kSealMm), page.Mm(kSealMm));
    const QPen text = painter.pen();
    painter.setPen(QPen(Qt::black, page.Mm(0.3)));
    painter.drawRect(seal);
    painter.setPen(text);
    painter.setFont(faces::GothicFont(8, false));
    painter.drawText(seal.adjusted(page.Mm(1), page.Mm(0.5), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("印"));
    painter.setFont(HeadingFont());
}

// Where everything goes: the heights of the parts, and the rows each page holds. The result block
// closes the numbers on their last page where it fits, and the OC curve's copy follows it there
// or heads a page of its own.
struct Layout {
    qreal headingHeight = 0;
    qreal rowHeight = 0;
    qreal blockHeight = 0;   // the result, its seal and the inspection items
    qreal resultHeight = 0;  // the result's lines alone
    qreal inspectionsHeight = 0;
    qreal ocHeight = 0;  // with the checkpoint's under it, which ends the last page
    QrCode checkpoint;   // of the chain's signed checkpoint, where the sheet carries one
    qreal checkpointHeight = 0;
    qreal footerHeight = 0;
    qreal continuedHeight = 0;              // the line that heads each page after the first
    std::vector<std::pair<int, int>> rows;  // per page: the first row and how many
    int blockPage = 0;                      // the page the result block closes
    int ocPage = 0;                         // the page the OC curve's copy is on
};

QFont NumberFont() {
    return faces::GothicFont(10, false);
}

Layout LayoutOf(const Page& page, const records::InspectedDraw& lot) {
    Layout layout;
    layout.headingHeight =
        page.Mm(13) +
        page.HeightOf(HeadingLines(lot, page).join(QLatin1Char('\n')), HeadingFont()) + page.Mm(3);
    layout.rowHeight = page.Mm(8);
    layout.resultHeight = std::max(
        page.Mm(kSealMm), page.HeightOf(ResultText(lot, page), HeadingFont(), ResultWidth(page)));
    layout.inspectionsHeight = InspectionsHeight(page, lot);
    layout.blockHeight = page.Mm(6) + layout.resultHeight + layout.inspectionsHeight + page.Mm(4);
    if (!lot.checkpoint.isEmpty()) layout.checkpoint = QrOf(lot.checkpoint);
    layout.checkpointHeight = CheckpointHeight(page, layout.checkpoint);
    layout.ocHeight = OcHeight(page, lot.record.draw) + layout.checkpointHeight;
    layout.footerHeight = page.Mm(8);
    layout.continuedHeight = page.Mm(12);
    const int rows = static_cast<int>((lot.record.draw.sample.size() + kColumns - 1) / kColumns);
    int row = 0;
    qreal top = layout.headingHeight;
    for (;;) {
        const qreal room = page.Height() - layout.footerHeight - top;
        const int fits = std::max(1, static_cast<int>(room / layout.rowHeight));
        const int here = std::min(fits, rows - row);
        layout.rows.emplace_back(row, here);
        row += here;
        if (row >= rows) {
            const qreal bottom = page.Height() - layout.footerHeight;
            const qreal used = top + here * layout.rowHeight;
            if (used + layout.blockHeight > bottom) {
                layout.rows.emplace_back(row, 0);
                layout.blockPage = layout.ocPage = static_cast<int>(layout.rows.size());
                return layout;
            }
            layout.blockPage = static_cast<int>(layout.rows.size());
            if (used + layout.blockHeight + layout.ocHeight > bottom)
                layout.rows.emplace_back(row, 0);
            layout.ocPage = static_cast<int>(layout.rows.size());
            return layout;
        }
        top = layout.continuedHeight;
    }
}

// The numbers sized to their cells: a box to tick, a gap, and the widest number never touch.
struct NumberFace {
    QFont font;
    qreal width;  // of the widest number, in which each number is right-aligned
};

// Starts at the number font's size and goes down by half a point until the cell holds everything,
// or until 6 points, where it stops even if the number is still too wide. On A4 a cell is (180 -
// 20) / 10 = 16 mm; the box and gaps take 7 mm, which leaves 9 mm for the number.
NumberFace FittedNumbers(const Page& page, qreal cellWidth, qreal box, int widestNumber,
                         const QPaintDevice* device) {
    QFont font = NumberFont();
    const auto digits = static_cast<qreal>(QString::number(widestNumber).size());
    for (;;) {
        const QFontMetricsF metrics(font, device);
        // The widest digit times the digit count, so that the width holds for whichever digits the
        // numbers have.
        qreal digit = 0;
        for (const QChar c : QStringLiteral("0123456789")) {
            digit = std::max(digit, metrics.horizontalAdvance(c));
        }
        const NumberFace face{font, digit * digits};
        if (page.Mm(1) + box + page.Mm(1.5) + face.width + page.Mm(1) <= cellWidth ||
            font.pointSizeF() <= 6) {
            return face;
        }
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
}

// A row: the ordinal of its first number, then each number with a box to tick at the lot, ticked
// with ✕ where the recorded result marked it.
void PaintRow(QPainter& painter, const Page& page, const records::InspectedDraw& lot, int row,
              qreal top, const NumberFace& numbers) {
    const std::vector<std::int16_t>& sample = lot.record.draw.sample;
    const qreal height = page.Mm(8);
    const qreal ordinalWidth = page.Mm(20);
    const qreal cellWidth = (page.Width() - ordinalWidth) / kColumns;
    const qreal box = page.Mm(3.5);
    painter.setFont(faces::GothicFont(8, false));
    painter.drawText(QRectF(0, top, ordinalWidth - page.Mm(2), height),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 個目").arg(row * kColumns + 1));
    painter.setFont(numbers.font);
    const QPen text = painter.pen();
    // Dark enough to tick with a pen over it, and to read on a copy.
    const QPen boxPen(Qt::black, page.Mm(0.3));
    for (int column = 0; column < kColumns; ++column) {
        const auto index = static_cast<std::size_t>(row * kColumns + column);
        if (index >= sample.size()) break;
        const qreal left = ordinalWidth + column * cellWidth;
        const QRectF square(left + page.Mm(1), top + (height - box) / 2, box, box);
        painter.setPen(boxPen);
        painter.drawRect(square);
        const auto& result = lot.newestResult;
        if (result && std::binary_search(result->result.marked.begin(), result->result.marked.end(),
                                         sample[index])) {
            painter.drawLine(square.topLeft(), square.bottomRight());
            painter.drawLine(square.topRight(), square.bottomLeft());
        }
        // Each number against its own box, and a rule between cells, so that no tick is read as
        // the neighbour's.
        if (column > 0) {
            painter.setPen(QPen(Qt::gray, page.Mm(0.15)));
            painter.drawLine(QPointF(left, top + page.Mm(1)),
                             QPointF(left, top + height - page.Mm(1)));
        }
        painter.setPen(text);
        painter.drawText(QRectF(square.right() + page.Mm(1.5), top, numbers.width, height),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(sample[index]));
    }
    painter.drawLine(QPointF(0, top + height), QPointF(page.Width(), top + height));
}

void PaintFooter(QPainter& painter, const Page& page, const records::InspectedDraw& lot, int pageNo,
                 int pages) {
    painter.setFont(faces::GothicFont(8, false));
    // The footer is 6 mm high within the 8 mm that LayoutOf keeps free, so 2 mm stay clear above
    // it.
    const QRectF line(0, page.Height() - page.Mm(6), page.Width(), page.Mm(6));
    const records::DrawRecord& record = lot.record;
    // An unrecorded draw has its label alone here. For a recorded one the first 16 characters of
    // the hash let a printed sheet be matched to its record.
    QString chain =
        record.number > 0
            ? QStringLiteral("%1　SHA-256 %2…").arg(RecordLabel(record), record.hash.left(16))
            : RecordLabel(record);
    if (lot.newestResult) {
        chain += QStringLiteral("　検査結果 記録番号 %1　SHA-256 %2…")
                     .arg(lot.newestResult->number)
                     .arg(lot.newestResult->hash.left(16));
    }
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, chain);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 / %2").arg(pageNo).arg(pages));
}

void PaintLines(QPainter& painter, const Page& page, const QStringList& lines, qreal top) {
    // Wraps at the page's width just as HeightOf does, and in the painter's current font, so set
    // the font that the height was measured in before calling this.
    painter.drawText(QRectF(0, top, page.Width(), page.Height() - top),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     lines.join(QLatin1Char('\n')));
}

}  // namespace

// Call this before PaintPages, which takes its measures from the device's layout. The margins
// leave 180 by 270 mm to paint on.
void PrepareA4(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
}

void PaintPages(QPagedPaintDevice& device, const records::InspectedDraw& lot) {
    QPainter painter(&device);
    const Page page(device);
    const Layout layout = LayoutOf(page, lot);
    const std::vector<std::int16_t>& sample = lot.record.draw.sample;
    const NumberFace numbers =
        FittedNumbers(page, (page.Width() - page.Mm(20)) / kColumns, page.Mm(3.5),
                      sample.empty() ? 0 : sample.back(), &device);
    const int pages = static_cast<int>(layout.rows.size());
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1) device.newPage();
        qreal top = layout.continuedHeight;
        if (pageNo == 1) {
            painter.setFont(faces::GothicFont(16, true));
            painter.drawText(QRectF(0, 0, page.Width(), page.Mm(10)),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("抜き取り検査　抽出番号一覧"));
            painter.setFont(HeadingFont());
            PaintLines(painter, page, HeadingLines(lot, page), page.Mm(13));
            top = layout.headingHeight;
        } else {
            painter.setFont(faces::GothicFont(9, false));
            painter.drawText(QRectF(0, 0, page.Width(), page.Mm(8)),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             RecordLabel(lot.record) + QStringLiteral("（続き）"));
        }
        const auto [first, count] = layout.rows[static_cast<std::size_t>(pageNo - 1)];
        for (int i = 0; i < count; ++i) {
            PaintRow(painter, page, lot, first + i, top + i * layout.rowHeight, numbers);
        }
        qreal ocTop = top;
        if (pageNo == layout.blockPage) {
            painter.setFont(HeadingFont());
            const qreal blockTop = top + count * layout.rowHeight + page.Mm(6);
            painter.drawText(QRectF(0, blockTop, ResultWidth(page), layout.resultHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             ResultText(lot, page));
            PaintSeal(painter, page, blockTop);
            PaintInspections(painter, page, lot, blockTop + layout.resultHeight);
            ocTop = blockTop + layout.resultHeight + layout.inspectionsHeight + page.Mm(2);
        }
        if (pageNo == layout.ocPage) {
            PaintOc(painter, page, lot.record.draw, ocTop);
            if (layout.checkpointHeight > 0) {
                PaintCheckpoint(painter, page, lot.checkpoint, layout.checkpoint,
                                page.Height() - layout.footerHeight - layout.checkpointHeight);
            }
        }
        PaintFooter(painter, page, lot, pageNo, pages);
    }
}

SaveTarget SaveTargetOf(const QString& typed, Format chosen) {
    // A known ending in the typed name wins over the chosen format, in capitals too: list.CSV is
    // saved as CSV even with PDF chosen. Any other name gets the chosen ending added, so list.txt
    // becomes list.txt.pdf.
    for (const Format format : {Format::kPdf, Format::kCsv}) {
        const QString extension =
            format == Format::kCsv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
        if (typed.endsWith(extension, Qt::CaseInsensitive)) return {typed, format};
    }
    return {typed + (chosen == Format::kCsv ? QStringLiteral(".csv") : QStringLiteral(".pdf")),
            chosen};
}

namespace {

// The file's bytes into `device`: PDF pages or CSV text.
void WriteRecord(QIODevice& device, const records::InspectedDraw& lot, Format format) {
    if (format == Format::kCsv) {
        device.write(records::CsvOf(lot));
        return;
    }
    QPdfWriter writer(&device);
    // Has to come before PaintPages, whose Page works out its scale from the resolution.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tolbek %1").arg(lot.record.draw.version));
    writer.setTitle(QStringLiteral("抜き取り検査　抽出番号一覧　") + RecordLabel(lot.record));
    PrepareA4(writer);
    // The painter in PaintPages ends when it returns, which completes the PDF, so the device has
    // all of it before WriteWhole looks for errors or commits.
    PaintPages(writer, lot);
}

// Not a file to replace: a device, a pipe, or one of the process's own descriptors (/dev/stdout),
// which may well lead to a regular file the shell opened.
bool WrittenInto(const QString& path) {
    QFileInfo info(path);
    // Links are followed one at a time because a step through /proc/ shows just on the way, as
    // with /dev/stdout; the end alone may look like a regular file. Eight hops at most, so that
    // links in a circle come to an end.
    for (int hop = 0; hop < 8 && info.isSymLink(); ++hop) {
        if (info.symLinkTarget().startsWith(QLatin1String("/proc/"))) return true;
        info.setFile(info.symLinkTarget());
    }
    // A path that does not exist gives false and is saved as a new file. A folder gives true, and
    // opening it then fails with the system's reason.
    return info.exists() && !info.isFile();
}

// A regular file is replaced whole or not at all; anything else (a device, a pipe,
// /dev/stdout) is written into and stays what it is.
records::Fallible<> WriteWhole(const QString& path, const std::function<void(QIODevice&)>& write) {
    if (WrittenInto(path)) {
        QFile device(path);
        // Appended: what the shell opened for appending is not cut short.
        if (device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            write(device);
            // Opened without a buffer, so a write that failed already shows in error() here.
            if (device.error() == QFileDevice::NoError) return {};
        }
        return records::Failure(
            QStringLiteral("%1 に保存できません（%2）").arg(path, device.errorString()));
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        write(file);
        // commit() also fails if an earlier write did, so `write` need not report anything itself.
        // Until it succeeds, the file that was at the path stays as it was.
        if (file.commit()) return {};
    }
    return records::Failure(
        QStringLiteral("%1 に保存できません（%2）").arg(path, file.errorString()));
}

}  // namespace

records::Fallible<> SaveRecord(const QString& path, const records::InspectedDraw& lot,
                               Format format) {
    return WriteWhole(path, [&](QIODevice& device) { WriteRecord(device, lot, format); });
}

records::Fallible<> SaveLotList(const QString& path,
                                const std::vector<records::InspectedDraw>& lots) {
    return WriteWhole(path, [&](QIODevice& device) { device.write(records::LotListCsv(lots)); });
}

QString SuggestedFileName(const records::DrawRecord& record) {
    const QString date = record.draw.drawnAt.toString(QStringLiteral("yyyy-MM-dd"));
    // The number is filled up to six digits so that names sort in record order: 42 becomes 000042,
    // and a longer number is not cut. No ending is given; SaveTargetOf can add it.
    return record.number > 0 ? QStringLiteral("tolbek_記録%1_%2")
                                   .arg(record.number, 6, 10, QLatin1Char('0'))
                                   .arg(date)
                             : QStringLiteral("tolbek_未記録_%1").arg(date);
}

}  // namespace report
