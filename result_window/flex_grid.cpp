#include "result_window/flex_grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "core/result_layout.h"
#include "ui/key_ascii.h"

namespace {

// Selected cells keep their own text colour, so the red current cell stays red when selected.
class KeepForegroundDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>()) {
            option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
        }
    }
};

}  // namespace

FlexGrid::FlexGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemDelegate(new KeepForegroundDelegate(this));
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(204, 224, 255));
    colours.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    connect(AddCommand(QStringLiteral("コピー"), QKeySequence::Copy), &QAction::triggered, this,
            &FlexGrid::CopySelection);
    connect(AddCommand(QStringLiteral("すべて選択"), QKeySequence::SelectAll), &QAction::triggered,
            this, &QTableWidget::selectAll);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    setCurrentCell(0, 0);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { FollowCurrentCell(row, column); });
}

void FlexGrid::FollowCurrentCell(int row, int column) {
    if (row < 0 || column < 0 || (row == row_ && column == col_)) return;
    emit LeaveCell();
    row_ = row;
    col_ = column;
    emit EnterCell();
    emit SelChange();
}

QAction* FlexGrid::AddCommand(const QString& text, const QKeySequence& key) {
    auto* command = new QAction(text, this);
    command->setShortcut(key);
    command->setShortcutContext(Qt::WidgetShortcut);
    addAction(command);
    return command;
}

QString FlexGrid::Text() const {
    const QTableWidgetItem* cell = item(row_, col_);
    return cell == nullptr ? QString() : cell->text();
}

void FlexGrid::SetTextMatrix(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);  // numbers line up by digit
        setItem(row, column, cell);
    }
    cell->setText(text);
}

void FlexGrid::SetCellDescription(int row, int column, const QString& description) {
    if (item(row, column) == nullptr) SetTextMatrix(row, column, QString());
    item(row, column)->setData(Qt::AccessibleDescriptionRole, description);
}

QTableWidgetItem* FlexGrid::CurrentItem() {
    if (item(row_, col_) == nullptr) SetTextMatrix(row_, col_, QString());
    return item(row_, col_);
}

void FlexGrid::SetCellForeColor(const QColor& colour) {
    CurrentItem()->setForeground(colour);
}

void FlexGrid::SetCellFontBold(bool bold) {
    QTableWidgetItem* cell = CurrentItem();
    QFont font = this->font();
    font.setBold(bold);
    cell->setFont(font);
}

QString FlexGrid::SelectedText() const {
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) return {};
    int top = rowCount();
    int bottom = -1;
    int left = columnCount();
    int right = -1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    // Cells inside the bounding block that are not selected count as empty.
    std::vector<std::vector<std::string>> block(
        static_cast<std::size_t>(bottom - top + 1),
        std::vector<std::string>(static_cast<std::size_t>(right - left + 1)));
    for (const QModelIndex& index : selected) {
        block[static_cast<std::size_t>(index.row() - top)]
             [static_cast<std::size_t>(index.column() - left)] =
                 index.data().toString().toStdString();
    }
    return QString::fromStdString(core::SelectionText(block));
}

void FlexGrid::CopySelection() const {
    QApplication::clipboard()->setText(SelectedText());
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    if (ui::SwallowedBy(*event, [this](int& keyAscii) { emit KeyPress(keyAscii); })) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
