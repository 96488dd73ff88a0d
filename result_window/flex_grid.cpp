#include "result_window/flex_grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRawFont>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "core/result_layout.h"
#include "ui/key_ascii.h"

namespace {

// Paints a cell's text once, right-aligned: the style's own item painting lays the text out and
// shapes it three times (size, elision, drawing), which is most of a full grid's first paint. A
// number is drawn from the glyphs of the ten digits, which are looked up once for each face, so
// that no text is laid out at all. The style still draws the background, selection and focus.
// Selected cells keep their own text colour, so the red current cell stays red when selected.
class CellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = std::exchange(cell.text, QString());
        const QWidget* view = option.widget;
        view->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        if (text.isEmpty()) return;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->setPen(foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                        : selected ? cell.palette.color(QPalette::HighlightedText)
                                   : cell.palette.color(QPalette::Text));
        const QRect area = cell.rect.adjusted(3, 0, -3, 0);
        if (!std::all_of(text.begin(), text.end(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            painter->setFont(cell.font);
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, text);
            return;
        }
        const Digits& digits = DigitsOf(cell.font);
        QList<quint32> glyphs;
        QList<QPointF> positions;
        qreal width = 0;
        for (const QChar c : text) {
            const auto digit = static_cast<std::size_t>(c.unicode() - u'0');
            glyphs.append(digits.glyphs[digit]);
            positions.append(QPointF(width, 0));
            width += digits.advances[digit];
        }
        QGlyphRun run;
        run.setRawFont(digits.face);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const qreal baseline =
            area.top() + (area.height() + digits.face.ascent() - digits.face.descent()) / 2;
        painter->drawGlyphRun(QPointF(area.right() + 1 - width, baseline), run);
    }

private:
    struct Digits {
        QRawFont face;
        std::array<quint32, 10> glyphs{};
        std::array<qreal, 10> advances{};
    };

    const Digits& DigitsOf(const QFont& font) const {
        auto found = digits_.find(font.key());
        if (found != digits_.end()) return found->second;
        Digits digits;
        digits.face = QRawFont::fromFont(font);
        const QList<quint32> glyphs =
            digits.face.glyphIndexesForString(QStringLiteral("0123456789"));
        const QList<QPointF> advances = digits.face.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < 10 && i < glyphs.size(); ++i) {
            digits.glyphs[static_cast<std::size_t>(i)] = glyphs[i];
            digits.advances[static_cast<std::size_t>(i)] = advances[i].x();
        }
        return digits_.emplace(font.key(), std::move(digits)).first->second;
    }

    mutable std::map<QString, Digits> digits_;  // by face: regular, and bold for the current cell
};

// A number's cell: what a screen reader says of it beside its text, made when it is asked for.
class NumberCell final : public QTableWidgetItem {
public:
    NumberCell(const QString& text, int ordinal) : QTableWidgetItem(text), ordinal_(ordinal) {}
    QVariant data(int role) const override {
        if (role == Qt::AccessibleDescriptionRole && ordinal_ > 0) {
            return QString::fromStdString(core::OrdinalText(ordinal_));
        }
        return QTableWidgetItem::data(role);
    }

private:
    int ordinal_;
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
    setItemDelegate(new CellPainter(this));
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(204, 224, 255));
    colours.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    connect(AddCommand(QStringLiteral("コピー"), QKeySequence::Copy), &QAction::triggered, this,
            &FlexGrid::CopySelection);
    connect(AddCommand(QStringLiteral("すべて選択"), QKeySequence::SelectAll), &QAction::triggered,
            this, &QTableWidget::selectAll);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { FollowCurrentCell(row, column); });
    Reset();
}

void FlexGrid::Reset() {
    clearContents();
    clearSelection();
    row_ = 0;  // so that moving there raises no events
    col_ = 0;
    setCurrentCell(0, 0);
    scrollToTop();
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
        setItem(row, column, new NumberCell(text, core::OrdinalOf(row, column)));
    } else {
        cell->setText(text);
    }
}

void FlexGrid::Fill(const std::vector<core::CellText>& cells) {
    // One repaint for the whole sample, not a signal and a geometry query for each cell.
    {
        const QSignalBlocker quiet(model());
        for (const core::CellText& cell : cells) {
            SetTextMatrix(cell.cell.row, cell.cell.column, QString::fromStdString(cell.text));
        }
    }
    viewport()->update();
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
