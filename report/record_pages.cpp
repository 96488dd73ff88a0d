#include "report/record_pages.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "faces/japanese_faces.h"
#include "records/csv.h"

namespace report {

namespace {

constexpr int kColumns = 10;
// Rows of ten that fit the first page and each page after it.
constexpr int kRowsOnFirstPage = 24;
constexpr int kRowsPerPage = 30;

int RowCount(const records::Record& record) {
    return static_cast<int>((record.draw.sample.size() + kColumns - 1) / kColumns);
}

// Lengths on the page in millimetres, painted in the device's own units.
class Page final {
public:
    explicit Page(QPagedPaintDevice& device)
        : dotsPerMm_(device.logicalDpiX() / 25.4),
          area_(device.pageLayout().paintRectPixels(device.logicalDpiX())) {}
    qreal Mm(qreal mm) const { return mm * dotsPerMm_; }
    qreal Width() const { return area_.width(); }
    qreal Height() const { return area_.height(); }

private:
    qreal dotsPerMm_;
    QRect area_;
};

QString PlanLine(const records::Plan& plan) {
    QString line = QStringLiteral("抜取方式：JIS Z 9015-1 なみ検査・検査水準 %1・サンプル文字 %2")
                       .arg(plan.level, plan.letter);
    if (!plan.aql.isEmpty() && plan.acceptance && plan.rejection) {
        line += QStringLiteral("・AQL %1・合格判定個数 Ac %2・不合格判定個数 Re %3")
                    .arg(plan.aql)
                    .arg(*plan.acceptance)
                    .arg(*plan.rejection);
    }
    return line;
}

QString RecordLabel(const records::Record& record) {
    return record.number > 0 ? QStringLiteral("記録番号 %1").arg(record.number)
                             : QStringLiteral("記録されていない抽出");
}

void PaintHeading(QPainter& painter, const Page& page, const records::Record& record) {
    const records::Draw& draw = record.draw;
    painter.setFont(faces::GothicFont(16, true));
    painter.drawText(QRectF(0, 0, page.Width(), page.Mm(10)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("抜き取り検査　抽出番号一覧"));
    QStringList lines{
        RecordLabel(record),
        QStringLiteral("抽出日時：%1")
            .arg(draw.drawnAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
                 records::MomentText(draw.drawnAt).right(6)),
        QStringLiteral("最大数 N：%1　　抜き取り数 n：%2").arg(draw.lotSize).arg(draw.sampleCount),
        QStringLiteral("プログラム：Tolbek %1（%2）")
            .arg(draw.version, records::OriginLabel(draw.origin))};
    if (draw.plan) lines << PlanLine(*draw.plan);
    painter.setFont(faces::GothicFont(10.5, false));
    qreal y = page.Mm(13);
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, page.Width(), page.Mm(6)), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += page.Mm(6);
    }
}

// A row: the ordinal of its first number, then each number with a box to tick at the lot.
void PaintRow(QPainter& painter, const Page& page, const records::Record& record, int row,
              qreal top) {
    const qreal height = page.Mm(8);
    const qreal ordinalWidth = page.Mm(20);
    const qreal cellWidth = (page.Width() - ordinalWidth) / kColumns;
    const qreal box = page.Mm(3.5);
    painter.setFont(faces::GothicFont(8, false));
    painter.drawText(QRectF(0, top, ordinalWidth - page.Mm(2), height),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 個目").arg(row * kColumns + 1));
    painter.setFont(faces::GothicFont(10, false));
    for (int column = 0; column < kColumns; ++column) {
        const auto index = static_cast<std::size_t>(row * kColumns + column);
        if (index >= record.draw.sample.size()) break;
        const qreal left = ordinalWidth + column * cellWidth;
        painter.drawRect(QRectF(left + page.Mm(1), top + (height - box) / 2, box, box));
        painter.drawText(QRectF(left, top, cellWidth - page.Mm(1.5), height),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(record.draw.sample[index]));
    }
    painter.drawLine(QPointF(0, top + height), QPointF(page.Width(), top + height));
}

void PaintFooter(QPainter& painter, const Page& page, const records::Record& record, int pageNo,
                 int pages) {
    painter.setFont(faces::GothicFont(8, false));
    const QRectF line(0, page.Height() - page.Mm(6), page.Width(), page.Mm(6));
    const QString chain =
        record.number > 0
            ? QStringLiteral("%1　SHA-256 %2…").arg(RecordLabel(record), record.hash.left(16))
            : RecordLabel(record);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, chain);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 / %2").arg(pageNo).arg(pages));
}

int PageCount(const records::Record& record) {
    const int rest = std::max(0, RowCount(record) - kRowsOnFirstPage);
    return 1 + (rest + kRowsPerPage - 1) / kRowsPerPage;
}

}  // namespace

void PrepareA4(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
}

void PaintPages(QPagedPaintDevice& device, const records::Record& record) {
    QPainter painter(&device);
    const Page page(device);
    const int pages = PageCount(record);
    const int rows = RowCount(record);
    int row = 0;
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1) device.newPage();
        qreal top = page.Mm(12);
        int rowsHere = kRowsPerPage;
        if (pageNo == 1) {
            PaintHeading(painter, page, record);
            top = page.Mm(record.draw.plan ? 46 : 40);
            rowsHere = kRowsOnFirstPage;
        } else {
            painter.setFont(faces::GothicFont(9, false));
            painter.drawText(QRectF(0, 0, page.Width(), page.Mm(8)),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             RecordLabel(record) + QStringLiteral("（続き）"));
        }
        for (int i = 0; i < rowsHere && row < rows; ++i, ++row) {
            PaintRow(painter, page, record, row, top + i * page.Mm(8));
        }
        PaintFooter(painter, page, record, pageNo, pages);
    }
}

SaveTarget SaveTargetOf(const QString& typed, Format chosen) {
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
void WriteRecord(QIODevice& device, const records::Record& record, Format format) {
    if (format == Format::kCsv) {
        device.write(records::CsvOf(record));
        return;
    }
    QPdfWriter writer(&device);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tolbek %1").arg(record.draw.version));
    writer.setTitle(QStringLiteral("抜き取り検査　抽出番号一覧　") + RecordLabel(record));
    PrepareA4(writer);
    PaintPages(writer, record);
}

// Not a file to replace: a device, a pipe, or one of the process's own descriptors (/dev/stdout),
// which may well lead to a regular file the shell opened.
bool WrittenInto(const QString& path) {
    QFileInfo info(path);
    for (int hop = 0; hop < 8 && info.isSymLink(); ++hop) {
        if (info.symLinkTarget().startsWith(QLatin1String("/proc/"))) return true;
        info.setFile(info.symLinkTarget());
    }
    return info.exists() && !info.isFile();
}

}  // namespace

bool SaveRecord(const QString& path, const records::Record& record, Format format, QString& error) {
    // A regular file is replaced whole or not at all; anything else (a device, a pipe,
    // /dev/stdout) is written into and stays what it is.
    if (WrittenInto(path)) {
        QFile device(path);
        // Appended: what the shell opened for appending is not cut short.
        if (device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            WriteRecord(device, record, format);
            if (device.error() == QFileDevice::NoError) return true;
        }
        error = QStringLiteral("%1 に保存できません（%2）").arg(path, device.errorString());
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        WriteRecord(file, record, format);
        if (file.commit()) return true;
    }
    error = QStringLiteral("%1 に保存できません（%2）").arg(path, file.errorString());
    return false;
}

QString SuggestedFileName(const records::Record& record) {
    const QString date = record.draw.drawnAt.toString(QStringLiteral("yyyy-MM-dd"));
    return record.number > 0 ? QStringLiteral("tolbek_記録%1_%2")
                                   .arg(record.number, 6, 10, QLatin1Char('0'))
                                   .arg(date)
                             : QStringLiteral("tolbek_未記録_%1").arg(date);
}

}  // namespace report
