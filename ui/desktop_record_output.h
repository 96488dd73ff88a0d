#pragma once

// Printing through Qt's print preview and the platform's print dialog, and saving through the
// file dialog, as PDF or CSV.

#include "ui/platform.h"

namespace ui {

class DesktopRecordOutput final : public RecordOutput {
public:
    explicit DesktopRecordOutput(MessageBoxes& messageBoxes) : messageBoxes_(messageBoxes) {}
    void Print(QWidget* parent, const records::InspectedDraw& lot) override;
    void Save(QWidget* parent, const records::InspectedDraw& lot) override;

private:
    MessageBoxes& messageBoxes_;
};

}  // namespace ui
