#pragma once

// The result grid: a table with a current cell (Row, Col) and the events a flex grid reports,
// all driven from the current cell so that keys and clicks give the same order:
// LeaveCell (Row and Col still name the cell being left), then EnterCell and SelChange.
// Typed characters are offered to KeyPress first; setting keyAscii to 0 swallows them.
// Ctrl+C copies the selected cells as spreadsheet text, Ctrl+A selects all, and the context
// menu offers both, and the commands its window adds.

#include <QTableView>
#include <vector>

#include "core/result_layout.h"

class CellModel;

class FlexGrid final : public QTableView {
    Q_OBJECT

public:
    FlexGrid(int rows, int columns, QWidget* parent);

    int Row() const { return row_; }
    int Col() const { return col_; }
    QString Text() const;  // of the current cell
    QString TextMatrix(int row, int column) const;
    void SetTextMatrix(int row, int column, const QString& text);
    // Every cell empty and in the grid's own look; the current cell stays.
    void Clear();
    // Empty, the current cell (0, 0) without events, scrolled to the top: as built.
    void Reset();
    // The sample's cells as the result layout places them; the cells keep their look. Every
    // cell tells a screen reader its ordinal beside its text.
    void Fill(const std::vector<core::CellText>& cells);
    // Per-cell look of the current cell.
    void SetCellForeColor(const QColor& colour);
    void SetCellFontBold(bool bold);

    QString SelectedText() const;
    // A command of the context menu, with its key while the grid has the focus.
    QAction* AddCommand(const QString& text, const QKeySequence& key);

signals:
    void LeaveCell();
    void EnterCell();
    void SelChange();
    void KeyPress(int& keyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Typing never jumps to a cell: keys other than the arrows leave the current cell alone.
    void keyboardSearch(const QString&) override {}

private:
    void FollowCurrentCell(const QModelIndex& current);
    void CopySelection() const;

    CellModel* cells_;
    int row_ = 0;
    int col_ = 0;
};
