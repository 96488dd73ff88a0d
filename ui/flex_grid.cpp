#include "ui/flex_grid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result_layout.h"
#include "ui/key_ascii.h"

namespace {

// Paints a cell's text once, right-aligned: the style's own item painting lays the text out and
// shapes it three times (size, elision, drawing), which is most of a full grid's first paint. A
// number is put together from images of the ten digits, drawn once for each face, colour and
// pixel ratio: no text is laid out, and an image is copied onto the cell many times faster than
// its glyphs are blended. Each copy costs by the call and by the row, so two digits go in one
// image where they can, and an image keeps only the rows digits cover. The style still draws the
// background, selection and focus, with no text to size. Selected cells keep their own text
// colour, so the red current cell stays red when selected.
class CellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = std::exchange(cell.text, QString());
        cell.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* view = option.widget;
        view->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        if (text.isEmpty()) return;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QColor colour = foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                              : selected ? cell.palette.color(QPalette::HighlightedText)
                                         : cell.palette.color(QPalette::Text);
        const QRect area = cell.rect.adjusted(3, 0, -3, 0);
        if (!std::all_of(text.begin(), text.end(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            painter->setPen(colour);
            painter->setFont(cell.font);
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, text);
            return;
        }
        Digits& digits = DigitsOf(cell.font, colour, painter->device()->devicePixelRatioF());
        const auto digitAt = [&](qsizetype at) {
            return static_cast<std::size_t>(text[at].unicode() - u'0');
        };
        qreal width = 0;
        for (qsizetype at = 0; at < text.size(); ++at) width += digits.advances[digitAt(at)];
        const qreal top = area.top() + (area.height() - digits.height) / 2;
        qreal x = area.right() + 1 - width;
        for (qsizetype at = 0; at < text.size(); at += 2) {
            const std::size_t first = digitAt(at);
            const QPointF corner(x - kMargin, top + digits.firstRow);
            if (at + 1 == text.size()) {
                painter->drawImage(corner, digits.images[first]);
                break;
            }
            const std::size_t second = digitAt(at + 1);
            painter->drawImage(corner, PairOf(digits, first, second));
            x += digits.advances[first] + digits.advances[second];
        }
    }

private:
    static constexpr int kMargin = 2;  // around each digit's advance, for what its glyph overhangs

    struct Digits {
        QFont font;
        QRgb colour;
        qreal pixelRatio;
        std::array<QImage, 10> images;  // each digit in the colour, on transparency
        std::array<QImage, 100> pairs;  // two digits side by side, made when first drawn
        std::array<qreal, 10> advances{};
        qreal height = 0;    // from the ascent to the descent
        qreal firstRow = 0;  // where the images start below the line's top
    };

    Digits& DigitsOf(const QFont& font, const QColor& colour, qreal pixelRatio) const {
        // Compared as fonts: a font's key is a text made anew at each call.
        const auto found = std::find_if(digits_.begin(), digits_.end(), [&](const Digits& each) {
            return each.colour == colour.rgba() && each.pixelRatio == pixelRatio &&
                   each.font == font;
        });
        if (found != digits_.end()) return *found;
        Digits digits{font, colour.rgba(), pixelRatio, {}, {}, {}, 0, 0};
        const QFontMetricsF metrics(font);
        digits.height = metrics.ascent() + metrics.descent();
        const int rows = qRound((qRound(digits.height) + 1) * pixelRatio);
        for (std::size_t digit = 0; digit < 10; ++digit) {
            const QString text(QChar(u'0' + static_cast<char16_t>(digit)));
            digits.advances[digit] = metrics.horizontalAdvance(text);
            QImage image = Transparent(digits.advances[digit], rows, pixelRatio);
            QPainter glyph(&image);
            glyph.setFont(font);
            glyph.setPen(colour);
            glyph.drawText(QPointF(kMargin, metrics.ascent()), text);
            glyph.end();
            digits.images[digit] = std::move(image);
        }
        // No digit covers the rows left out.
        const auto [first, count] = CoveredRows(digits.images);
        for (QImage& image : digits.images) image = image.copy(0, first, image.width(), count);
        digits.firstRow = first / pixelRatio;
        return digits_.emplace_back(std::move(digits));
    }

    // Room for glyphs of the given advance and their margins, `rows` pixels high.
    static QImage Transparent(qreal advance, int rows, qreal pixelRatio) {
        QImage image(qRound((qRound(advance + 2 * kMargin) + 1) * pixelRatio), rows,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        return image;
    }

    // The first row any of the images covers, and how many rows from there to the last.
    static std::pair<int, int> CoveredRows(const std::array<QImage, 10>& images) {
        int first = images[0].height();
        int last = -1;
        for (const QImage& image : images) {
            for (int row = 0; row < image.height(); ++row) {
                const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
                if (std::any_of(pixels, pixels + image.width(),
                                [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
                    first = std::min(first, row);
                    last = std::max(last, row);
                }
            }
        }
        return last < first ? std::pair(0, images[0].height()) : std::pair(first, last - first + 1);
    }

    static const QImage& PairOf(Digits& digits, std::size_t first, std::size_t second) {
        QImage& pair = digits.pairs[first * 10 + second];
        if (pair.isNull()) {
            pair = Transparent(digits.advances[first] + digits.advances[second],
                               digits.images[first].height(), digits.pixelRatio);
            QPainter both(&pair);
            both.drawImage(QPointF(0, 0), digits.images[first]);
            both.drawImage(QPointF(digits.advances[first], 0), digits.images[second]);
        }
        return pair;
    }

    // Regular and bold (the current cell), black and red. A vector: its elements may move as it
    // grows, but a reference is used only until the next lookup.
    mutable std::vector<Digits> digits_;
};

}  // namespace

// The cells' texts and looks, row by row: filling a grid sets a thousand strings and tells the
// view once, where a thousand items would each be made, kept and announced. The texts are kept
// as the layout gives them, short enough never to be allocated; a QString is made only for the
// cells the view asks for.
class CellModel final : public QAbstractTableModel {
public:
    CellModel(int rows, int columns, QObject* parent)
        : QAbstractTableModel(parent),
          rows_(rows),
          columns_(columns),
          texts_(Size()),
          looks_(Size()) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : columns_;
    }
    Qt::ItemFlags flags(const QModelIndex&) const override {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        const std::size_t at = At(index.row(), index.column());
        switch (role) {
            case Qt::DisplayRole:
                return texts_[at].empty() ? QVariant() : QString::fromStdString(texts_[at]);
            case Qt::ForegroundRole:
                return looks_[at].foreground.isValid() ? QBrush(looks_[at].foreground) : QVariant();
            case Qt::FontRole:
                return looks_[at].font ? *looks_[at].font : QVariant();
            case Qt::AccessibleDescriptionRole:  // made when a screen reader asks
                return texts_[at].empty() ? QVariant()
                                          : QString::fromStdString(core::OrdinalText(
                                                core::OrdinalOf(index.row(), index.column())));
            default:
                return {};
        }
    }

    QString Text(int row, int column) const {
        return QString::fromStdString(texts_[At(row, column)]);
    }
    void SetText(int row, int column, const QString& text) {
        texts_[At(row, column)] = text.toStdString();
        ChangedAt(row, column);
    }
    void Fill(const std::vector<core::CellText>& cells) {
        for (const core::CellText& cell : cells) {
            texts_[At(cell.cell.row, cell.cell.column)] = cell.text;
        }
        ChangedAll();
    }
    void Clear() {
        std::fill(texts_.begin(), texts_.end(), std::string());
        std::fill(looks_.begin(), looks_.end(), Look());
        ChangedAll();
    }
    void SetForeground(int row, int column, const QColor& colour) {
        looks_[At(row, column)].foreground = colour;
        ChangedAt(row, column);
    }
    void SetFont(int row, int column, const QFont& font) {
        looks_[At(row, column)].font = font;
        ChangedAt(row, column);
    }

private:
    struct Look {
        QColor foreground;  // the grid's own where not valid
        std::optional<QFont> font;
    };

    std::size_t Size() const { return static_cast<std::size_t>(rows_) * columns_; }
    std::size_t At(int row, int column) const {
        return static_cast<std::size_t>(row) * columns_ + column;
    }
    void ChangedAt(int row, int column) {
        emit dataChanged(index(row, column), index(row, column));
    }
    void ChangedAll() { emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1)); }

    int rows_;
    int columns_;
    std::vector<std::string> texts_;
    std::vector<Look> looks_;
};

FlexGrid::FlexGrid(int rows, int columns, QWidget* parent)
    : QTableView(parent), cells_(new CellModel(rows, columns, this)) {
    setModel(cells_);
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
            this, &QTableView::selectAll);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { FollowCurrentCell(current); });
    Reset();
}

void FlexGrid::Clear() {
    cells_->Clear();
}

void FlexGrid::Reset() {
    cells_->Clear();
    clearSelection();
    row_ = 0;  // so that moving there raises no events
    col_ = 0;
    setCurrentIndex(cells_->index(0, 0));
    scrollToTop();
}

void FlexGrid::FollowCurrentCell(const QModelIndex& current) {
    if (!current.isValid() || (current.row() == row_ && current.column() == col_)) return;
    emit LeaveCell();
    row_ = current.row();
    col_ = current.column();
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
    return cells_->Text(row_, col_);
}

QString FlexGrid::TextMatrix(int row, int column) const {
    return cells_->Text(row, column);
}

void FlexGrid::SetTextMatrix(int row, int column, const QString& text) {
    cells_->SetText(row, column, text);
}

void FlexGrid::Fill(const std::vector<core::CellText>& cells) {
    cells_->Fill(cells);
}

void FlexGrid::SetCellForeColor(const QColor& colour) {
    cells_->SetForeground(row_, col_, colour);
}

void FlexGrid::SetCellFontBold(bool bold) {
    QFont font = this->font();
    font.setBold(bold);
    cells_->SetFont(row_, col_, font);
}

QString FlexGrid::SelectedText() const {
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) return {};
    int top = cells_->rowCount({});
    int bottom = -1;
    int left = cells_->columnCount({});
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
    QTableView::keyPressEvent(event);
}
