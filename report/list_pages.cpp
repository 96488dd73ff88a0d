#include "report/list_pages.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <array>

#include "faces/japanese_faces.h"

namespace report {

namespace {

// The columns and their shares of the page's width.
constexpr std::array<const char*, 7> kHeadings{"記録番号", "日時", "品目",        "ロット番号",
                                               "検査",     "判定", "検査者・理由"};
constexpr std::array<qreal, 7> kShares{0.08, 0.15, 0.14, 0.13, 0.14, 0.22, 0.14};

QString Moment(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A lot's severity as it was inspected, and a resubmission.
QString Inspection(const records::Draw& draw) {
    QStringList parts;
    if (draw.plan && !draw.plan->aql.isEmpty()) {
        parts << QStringLiteral("%1 %2 %3")
                     .arg(records::SeverityLabel(draw.plan->severity), draw.plan->level,
                          draw.plan->aql);
    } else if (!draw.classes.empty()) {
        parts << draw.plan->level + QStringLiteral(" 区分ごと");
    }
    if (draw.plan && draw.plan->IsDouble())
        parts << (draw.secondOf != 0 ? QStringLiteral("第 2 サンプル")
                                     : QStringLiteral("2 回抜取"));
    if (draw.resubmitted) parts << QStringLiteral("再提出");
    return parts.join(QStringLiteral("・"));
}

QStringList CellsOf(const records::SeriesEntry& entry) {
    if (const auto* decision = std::get_if<records::DecisionRecord>(&entry)) {
        const records::SchemeDecision& made = decision->decision;
        QString series = made.level + QLatin1Char(' ') + made.aql;
        if (!made.className.isEmpty()) series += QStringLiteral("・") + made.className;
        return {QString::number(decision->number),
                Moment(made.decidedAt),
                made.item,
                QString(),
                series,
                QStringLiteral("判断：") + records::DecisionLabel(made.decision),
                made.inspector + QStringLiteral("：") + made.reason};
    }
    const auto& lot = std::get<records::InspectedDraw>(entry);
    const records::Lot texts = lot.LotTexts();
    QString verdict = QStringLiteral("未判定");
    if (const auto& result = lot.newestResult) {
        verdict = QStringLiteral("%1（不適合 %2）")
                      .arg(records::VerdictLabel(result->result.verdict))
                      .arg(result->result.nonconforming);
        const QString classes = records::ClassesSummary(lot);
        if (!classes.isEmpty()) verdict += QStringLiteral(" ") + classes;
    }
    return {QString::number(lot.record.number),
            Moment(lot.record.draw.drawnAt),
            texts.item,
            texts.lot,
            Inspection(lot.record.draw),
            verdict,
            texts.inspector};
}

class ListPainter final {
public:
    ListPainter(QPagedPaintDevice& device, const QString& title)
        : device_(device),
          painter_(&device),
          mm_(device.logicalDpiX() / 25.4),
          area_(device.pageLayout().paintRectPixels(device.logicalDpiX())),
          title_(title) {}

    void Paint(const std::vector<records::SeriesEntry>& entries) {
        Heading();
        for (const records::SeriesEntry& entry : entries) Row(CellsOf(entry), false);
        if (entries.empty()) Row({QString(), QStringLiteral("記録はありません")}, false);
        Footer();
    }

private:
    void Heading() {
        painter_.setFont(faces::GothicFont(14, true));
        painter_.drawText(QRectF(0, 0, area_.width(), 10 * mm_), Qt::AlignLeft | Qt::AlignVCenter,
                          title_);
        top_ = 12 * mm_;
        QStringList headings;
        for (const char* heading : kHeadings) headings << QString::fromUtf8(heading);
        Row(headings, true);
    }
    // One row, each cell wrapped in its column, on a new page where it does not fit.
    void Row(const QStringList& cells, bool heading) {
        const QFont font = faces::GothicFont(8.5, heading);
        const QFontMetricsF metrics(font, &device_);
        qreal height = 0;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            height = std::max(height, metrics
                                          .boundingRect(QRectF(0, 0, Width(i) - 2 * mm_, 1e6),
                                                        Qt::TextWordWrap, cells[i])
                                          .height());
        }
        height += 2 * mm_;
        if (top_ + height > area_.height() - 8 * mm_) {
            Footer();
            device_.newPage();
            top_ = 0;
            ++page_;
            if (!heading) Heading();
        }
        painter_.setFont(font);
        qreal left = 0;
        for (qsizetype i = 0; i < static_cast<qsizetype>(kShares.size()); ++i) {
            painter_.drawText(QRectF(left + mm_, top_ + mm_, Width(i) - 2 * mm_, height),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cells.value(i));
            left += Width(i);
        }
        painter_.drawLine(QPointF(0, top_ + height), QPointF(area_.width(), top_ + height));
        top_ += height;
    }
    void Footer() {
        painter_.setFont(faces::GothicFont(8, false));
        painter_.drawText(QRectF(0, area_.height() - 6 * mm_, area_.width(), 6 * mm_),
                          Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("%1 ページ").arg(page_));
    }
    qreal Width(qsizetype column) const {
        return area_.width() * kShares[static_cast<std::size_t>(column)];
    }

    QPagedPaintDevice& device_;
    QPainter painter_;
    qreal mm_;
    QRect area_;
    QString title_;
    qreal top_ = 0;
    int page_ = 1;
};

}  // namespace

void PaintList(QPagedPaintDevice& device, const QString& title,
               const std::vector<records::SeriesEntry>& entries) {
    ListPainter(device, title).Paint(entries);
}

}  // namespace report
