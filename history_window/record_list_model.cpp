#include "history_window/record_list_model.h"

#include "records/record_store.h"

RecordListModel::RecordListModel(records::RecordStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), rows_(CountedRows()) {}

// Counted, never taken from the newest number, which a gap or a planted row makes anything.
int RecordListModel::CountedRows() const {
    return static_cast<int>(std::min<qint64>(store_.Count(), std::numeric_limits<int>::max()));
}

void RecordListModel::Reload() {
    beginResetModel();
    pages_.clear();
    rows_ = CountedRows();
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

const records::Record* RecordListModel::RecordAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int page = row / kPageRows;
    auto found = pages_.find(page);
    if (found == pages_.end()) {
        if (pages_.size() >= kPagesKept) pages_.clear();
        found = pages_.emplace(page, store_.Newest(qint64{page} * kPageRows, kPageRows)).first;
    }
    const auto index = static_cast<std::size_t>(row % kPageRows);
    return index < found->second.size() ? &found->second[index] : nullptr;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole) return {};
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 1 || index.column() == 4
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    const records::Record* record = RecordAt(index.row());
    if (record == nullptr) return {};
    switch (index.column()) {
        case 0:
            return record->number;
        case 1:
            return record->draw.drawnAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case 2:
            return record->draw.lotSize;
        case 3:
            return record->draw.sampleCount;
        default:
            return records::OriginLabel(record->draw.origin);
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"記録番号", "抽出日時", "最大数", "抜き取り数",
                                           "抽出元"};
    return QString::fromUtf8(kHeaders[section]);
}
