#pragma once

// Printing through Qt's print preview and the platform's print dialog, and saving through the
// file dialog, as PDF or CSV.

#include <functional>

#include "records/fallible.h"
#include "ui/platform.h"

namespace ui {

class DesktopRecordOutput final : public RecordOutput {
public:
    explicit DesktopRecordOutput(MessageBoxes& messageBoxes) : messageBoxes_(messageBoxes) {}
    void Print(QWidget* parent, const records::InspectedDraw& lot) override;
    void Save(QWidget* parent, const records::InspectedDraw& lot) override;
    void SaveLots(QWidget* parent, const std::vector<records::InspectedDraw>& lots) override;
    void PrintList(QWidget* parent, const QString& title,
                   const std::vector<records::SeriesEntry>& entries) override;

private:
    // The save dialog, asked until it names a file to write, which `write` then writes; the
    // folder is remembered for the next time.
    using Writer = std::function<records::Fallible<>(const QString& path, bool csv)>;
    void SaveThroughDialog(QWidget* parent, const QString& name, bool pdfToo, const Writer& write);

    MessageBoxes& messageBoxes_;
};

}  // namespace ui
