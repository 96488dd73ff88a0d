#include "ui/desktop_record_output.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

#include "records/draw_record.h"
#include "report/list_pages.h"
#include "report/record_pages.h"
#include "ui/user_settings.h"

namespace ui {

namespace {

// Qt's own file dialog dates its files in the system's locale, which a desktop set to English
// makes "21 Dec …": its list shows them as Japanese writes dates instead.
class JapaneseDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || index.column() != kModifiedColumn)
            return QIdentityProxyModel::data(index, role);
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }

private:
    static constexpr int kModifiedColumn = 3;
};

}  // namespace

namespace {

// The pages `paint` makes, in a preview whose print button asks for the printer: the page as
// wide as the window, which takes most of the screen's height at the page's proportions.
void Preview(QWidget* parent, const QString& name, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    report::PrepareA4(printer);
    printer.setDocName(name);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* target) { paint(*target); });
    if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitToWidth();
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        const int height = room.height() * 9 / 10;
        preview.resize(std::min(room.width(), height * 3 / 4), height);
    }
    preview.exec();
}

}  // namespace

void DesktopRecordOutput::Print(QWidget* parent, const records::InspectedDraw& lot) {
    Preview(parent, report::SuggestedFileName(lot.record),
            [&lot](QPrinter& printer) { report::PaintPages(printer, lot); });
}

void DesktopRecordOutput::PrintList(QWidget* parent, const QString& title,
                                    const std::vector<records::SeriesEntry>& entries) {
    Preview(parent, title, [&](QPrinter& printer) { report::PaintList(printer, title, entries); });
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
        QFileDialog dialog(parent, QStringLiteral("保存"), suggested,
                           pdfToo ? pdf + QStringLiteral(";;") + csv : csv);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(suggested);
        dialog.selectNameFilter(chosenFilter);
        dialog.setProxyModel(new JapaneseDates(&dialog));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString typed = dialog.selectedFiles().front();
        chosenFilter = dialog.selectedNameFilter();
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
