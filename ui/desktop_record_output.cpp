#include "ui/desktop_record_output.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "records/draw_record.h"
#include "report/record_pages.h"

namespace ui {

void DesktopRecordOutput::Print(QWidget* parent, const records::Record& record) {
    QPrinter printer(QPrinter::HighResolution);
    report::PrepareA4(printer);
    printer.setDocName(report::SuggestedFileName(record));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&record](QPrinter* target) { report::PaintPages(*target, record); });
    preview.exec();
}

void DesktopRecordOutput::Save(QWidget* parent, const records::Record& record) {
    const QString pdf = QStringLiteral("PDF (*.pdf)");
    const QString csv = QStringLiteral("CSV（表計算ソフト用） (*.csv)");
    QString chosenFilter = pdf;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                  .filePath(report::SuggestedFileName(record));
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存"),
                                                suggested + QStringLiteral(".pdf"),
                                                pdf + QStringLiteral(";;") + csv, &chosenFilter);
    if (path.isEmpty()) return;
    // The type chosen in the dialog decides, and the name gets its extension if it has none.
    const report::Format format = chosenFilter == csv ? report::Format::kCsv : report::Format::kPdf;
    const QString extension =
        format == report::Format::kCsv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
    if (!path.endsWith(extension, Qt::CaseInsensitive)) path += extension;
    QString error;
    if (!report::SaveRecord(path, record, format, error)) {
        messageBoxes_.Critical(parent, error, QStringLiteral("保存"));
    }
}

}  // namespace ui
