#include "ui/desktop_record_output.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "records/draw_record.h"
#include "report/record_pages.h"
#include "ui/user_settings.h"

namespace ui {

void DesktopRecordOutput::Print(QWidget* parent, const records::InspectedDraw& lot) {
    QPrinter printer(QPrinter::HighResolution);
    report::PrepareA4(printer);
    printer.setDocName(report::SuggestedFileName(lot.record));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&lot](QPrinter* target) { report::PaintPages(*target, lot); });
    preview.exec();
}

void DesktopRecordOutput::Save(QWidget* parent, const records::InspectedDraw& lot) {
    SaveThroughDialog(
        parent, report::SuggestedFileName(lot.record), true, [&](const QString& path, bool csv) {
            return report::SaveRecord(path, lot, csv ? report::Format::kCsv : report::Format::kPdf);
        });
}

void DesktopRecordOutput::SaveLots(QWidget* parent,
                                   const std::vector<records::InspectedDraw>& lots) {
    const QString name = QStringLiteral("tolbek_ロット一覧_%1")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    SaveThroughDialog(parent, name, false,
                      [&](const QString& path, bool) { return report::SaveLotList(path, lots); });
}

void DesktopRecordOutput::SaveThroughDialog(QWidget* parent, const QString& name, bool pdfToo,
                                            const Writer& write) {
    const QString pdf = QStringLiteral("PDF (*.pdf)");
    const QString csv = QStringLiteral("CSV（表計算ソフト用） (*.csv)");
    QString chosenFilter = pdfToo ? pdf : csv;
    // The folder used last, else the Documents folder, else home: never the working folder,
    // which is the package's own when started from the menu.
    const std::unique_ptr<QSettings> settings = UserSettings();
    QString folder = settings->value(QStringLiteral("save/folder")).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    }
    QString suggested =
        QDir(folder).filePath(name + (pdfToo ? QStringLiteral(".pdf") : QStringLiteral(".csv")));
    for (;;) {
        const QString typed = QFileDialog::getSaveFileName(
            parent, QStringLiteral("保存"), suggested,
            pdfToo ? pdf + QStringLiteral(";;") + csv : csv, &chosenFilter);
        if (typed.isEmpty()) return;
        // Where only CSV is offered, a name ending otherwise still gets a CSV file.
        const report::SaveTarget target = report::SaveTargetOf(
            typed, chosenFilter == csv || !pdfToo ? report::Format::kCsv : report::Format::kPdf);
        if (!pdfToo && target.format != report::Format::kCsv) {
            suggested = target.path + QStringLiteral(".csv");
            continue;
        }
        // The dialog asked about the name typed; where an extension was added to it and that
        // file is there, it asks again, about the name that would be written.
        if (target.path != typed && QFileInfo::exists(target.path)) {
            suggested = target.path;
            chosenFilter = target.format == report::Format::kCsv ? csv : pdf;
            continue;
        }
        if (const auto written = write(target.path, target.format == report::Format::kCsv);
            !written) {
            messageBoxes_.Critical(parent, written.error(), QStringLiteral("保存"));
            return;
        }
        settings->setValue(QStringLiteral("save/folder"), QFileInfo(target.path).absolutePath());
        return;
    }
}

}  // namespace ui
