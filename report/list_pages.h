#pragma once

// The history as a person reads it on paper: the lots and decisions a list holds (a day's, a
// series'), a row each, in Japanese and in full: each lot's severity, its count and verdict with
// each class's, who inspected it; each decision with who made it and why.

#include <QString>
#include <vector>

#include "records/lot_series.h"

class QPagedPaintDevice;

namespace report {

// Paints `entries`, newest first, under `title` on a device that has a page set.
void PaintList(QPagedPaintDevice& device, const QString& title,
               const std::vector<records::SeriesEntry>& entries);

}  // namespace report
