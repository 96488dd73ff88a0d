#pragma once

// The printed form of a draw, the same on paper and in a PDF file: A4 portrait, a heading, what
// the draw was (record number, date and time, N, n, program, plan), the numbers ten to a row with
// a box to tick beside each, and a footer with the page and the start of the record's hash, so
// that a paper copy can be matched to its record. Pages break between rows only.

#include <QString>

#include "records/draw_record.h"
#include "records/fallible.h"

class QPagedPaintDevice;

namespace report {

// Sets the device to A4 portrait with the page's margins; the caller may still change them (a
// print dialog does).
void PrepareA4(QPagedPaintDevice& device);
// Paints every page on a device that has a page set; a record numbered 0 was not recorded.
void PaintPages(QPagedPaintDevice& device, const records::InspectedDraw& lot);
// A record as a file: its pages as PDF with the faces embedded, or its CSV text.
enum class Format { kPdf, kCsv };
// The file a name typed in a save dialog stands for: its own extension, .pdf or .csv, chooses
// the format; without either, the chosen format's extension is added.
struct SaveTarget {
    QString path;
    Format format;
};
SaveTarget SaveTargetOf(const QString& typed, Format chosen);
// Writes the file whole or not at all; fails with the reason, in Japanese.
records::Fallible<> SaveRecord(const QString& path, const records::InspectedDraw& lot,
                               Format format);

// Lots, one row each, as CSV (records::LotListCsv), written as SaveRecord writes.
records::Fallible<> SaveLotList(const QString& path,
                                const std::vector<records::InspectedDraw>& lots);

// "tolbek_記録000123_2026-12-20": a file name without its extension, for a dialog to suggest.
QString SuggestedFileName(const records::DrawRecord& record);

}  // namespace report
