#include "history_window/record_list_model.h"

#include <iterator>
#include <limits>

namespace {

constexpr const char* kHeaders[] = {"記録番号", "抽出日時", "最大数", "抜き取り数", "抽出元",
                                    "品目",     "ロット",   "検査",   "判定"};

// The severity a lot of a plan with an AQL was inspected under, and a resubmission.
QString InspectionLabel(const records::Draw& draw) {
    QString label;
    if (draw.plan && !draw.plan->aql.isEmpty()) label = records::SeverityLabel(draw.plan->severity);
    if (draw.resubmitted) label += QStringLiteral("（再提出）");
    return label;
}

// A decision's row: its number and time, 判断 where a draw says where it was drawn, and the
// series' 品目 with what was decided for it at which level and AQL.
QVariant DecisionCell(const records::DecisionRecord& entry, int column) {
    const records::SchemeDecision& decision = entry.decision;
    switch (column) {
        case 0:
            return entry.number;
        case 1:
            return decision.decidedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case 4:
            return QStringLiteral("判断");
        case 5:
            return decision.item;
        case 7:
            return QStringLiteral("%1（%2・%3）")
                .arg(records::DecisionLabel(decision.decision), decision.level, decision.aql);
        default:
            return {};
    }
}

}  // namespace

RecordListModel::RecordListModel(const records::RecordStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {
    Reload();
}

RecordListModel::FirstRead RecordListModel::ReadFirst(const records::RecordStore& store,
                                                      const records::LotFilter& filter) {
    records::Fallible<std::vector<records::DecisionRecord>> decisions =
        filter.KeepsDecisions() ? store.Decisions(filter.item)
                                : std::vector<records::DecisionRecord>{};
    if (decisions) {
        std::erase_if(*decisions, [&filter](const records::DecisionRecord& decision) {
            return !filter.Lets(decision.decision);
        });
    }
    return FirstRead{filter, std::move(decisions), store.Lots(0, kPageRows, filter)};
}

void RecordListModel::SetFilter(FirstRead read) {
    if (!shared_) Show(std::move(read));
}

void RecordListModel::SetShared(ledger::SharedPage page) {
    beginResetModel();
    shared_ = std::move(page.rows);
    sharedMore_ = page.more;
    sharedAsked_ = false;
    endResetModel();
}

void RecordListModel::AddShared(ledger::SharedPage page) {
    sharedAsked_ = false;
    sharedMore_ = page.more;
    if (!shared_ || page.rows.empty()) return;
    const int first = static_cast<int>(shared_->size());
    beginInsertRows({}, first, first + static_cast<int>(page.rows.size()) - 1);
    std::move(page.rows.begin(), page.rows.end(), std::back_inserter(*shared_));
    endInsertRows();
}

const ledger::SharedRow* RecordListModel::SharedAt(int row) const {
    if (!shared_ || row < 0 || row >= static_cast<int>(shared_->size())) return nullptr;
    return &(*shared_)[static_cast<std::size_t>(row)];
}

QString RecordListModel::StationAt(int row) const {
    const ledger::SharedRow* shared = SharedAt(row);
    return shared != nullptr ? shared->station : QString();
}

records::Fallible<std::vector<records::InspectedDraw>> RecordListModel::Listed() const {
    return store_.Lots(0, -1, filter_);
}

void RecordListModel::Reload() {
    Show(ReadFirst(store_, filter_));
}

void RecordListModel::Show(FirstRead read) {
    beginResetModel();
    filter_ = std::move(read.filter);
    pages_.clear();
    readError_ = !read.page        ? read.page.error()
                 : !read.decisions ? read.decisions.error()
                                   : QString();
    decisions_ = std::move(read.decisions).value_or(std::vector<records::DecisionRecord>{});
    pages_.emplace(0, std::move(read.page).value_or(std::vector<records::InspectedDraw>{}));
    Take(Known{});
    Take(NextPage());
    endResetModel();
}

RecordListModel::Known RecordListModel::NextPage() const {
    Known known{rows_, lotsKnown_, decisionRows_, false};
    const auto placeDecisionsNewerThan = [this, &known](qint64 number) {
        while (known.decisionRows.size() < decisions_.size() &&
               decisions_[known.decisionRows.size()].number > number) {
            known.decisionRows.push_back(known.rows++);
        }
    };
    const std::vector<records::InspectedDraw>& page = Page(lotsKnown_ / kPageRows);
    for (const records::InspectedDraw& lot : page) {
        placeDecisionsNewerThan(lot.record.number);
        ++known.rows;
        ++known.lots;
    }
    known.more = static_cast<int>(page.size()) == kPageRows &&
                 known.rows <= std::numeric_limits<int>::max() - 2 * kPageRows;
    if (!known.more) placeDecisionsNewerThan(0);  // the oldest, after the last lot
    return known;
}

void RecordListModel::Take(Known known) {
    rows_ = known.rows;
    lotsKnown_ = known.lots;
    decisionRows_ = std::move(known.decisionRows);
    more_ = known.more;
}

int RecordListModel::LotIndexOf(int row) const {
    const auto decisionsBefore =
        std::lower_bound(decisionRows_.begin(), decisionRows_.end(), row) - decisionRows_.begin();
    return row - static_cast<int>(decisionsBefore);
}

const records::DecisionRecord* RecordListModel::DecisionAt(int row) const {
    if (shared_) {
        const ledger::SharedRow* shared = SharedAt(row);
        return shared != nullptr ? std::get_if<records::DecisionRecord>(&shared->entry) : nullptr;
    }
    const auto at = std::lower_bound(decisionRows_.begin(), decisionRows_.end(), row);
    if (at == decisionRows_.end() || *at != row) return nullptr;
    return &decisions_[static_cast<std::size_t>(at - decisionRows_.begin())];
}

bool RecordListModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid()) return false;
    return shared_ ? sharedMore_ && !sharedAsked_ : more_;
}

// Rows are counted as they are read, never taken from the newest number, which a gap or a
// planted row makes anything.
void RecordListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    if (shared_) {
        sharedAsked_ = true;
        emit SharedRowsWanted(rowCount());
        return;
    }
    Known known = NextPage();
    if (known.rows == rows_) {
        more_ = false;
        return;
    }
    beginInsertRows({}, rows_, known.rows - 1);
    Take(std::move(known));
    endInsertRows();
}

int RecordListModel::RowOf(qint64 number) {
    for (int row = 0;; ++row) {
        if (row == rowCount()) fetchMore({});
        if (row < rowCount() && DecisionAt(row) != nullptr) continue;
        const records::DrawRecord* record = RecordAt(row);
        // Newest first: past a lower number, it is not listed.
        if (record == nullptr || record->number < number) return -1;
        if (record->number == number) return row;
    }
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return shared_ ? static_cast<int>(shared_->size()) : rows_;
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kHeaders)) + (shared_ ? 1 : 0);
}

const records::DrawRecord* RecordListModel::RecordAt(int row) const {
    const records::InspectedDraw* lot = LotAt(row);
    return lot != nullptr ? &lot->record : nullptr;
}

const records::InspectedDraw* RecordListModel::LotAt(int row) const {
    if (shared_) {
        const ledger::SharedRow* shared = SharedAt(row);
        return shared != nullptr ? std::get_if<records::InspectedDraw>(&shared->entry) : nullptr;
    }
    if (row < 0 || row >= rows_ || DecisionAt(row) != nullptr) return nullptr;
    const int lot = LotIndexOf(row);
    const std::vector<records::InspectedDraw>& page = Page(lot / kPageRows);
    const auto index = static_cast<std::size_t>(lot % kPageRows);
    return index < page.size() ? &page[index] : nullptr;
}

const std::vector<records::InspectedDraw>& RecordListModel::Page(int page) const {
    auto found = pages_.find(page);
    if (found == pages_.end()) {
        if (pages_.size() >= kPagesKept) pages_.clear();
        found = pages_
                    .emplace(page, store_.Lots(qint64{page} * kPageRows, kPageRows, filter_)
                                       .value_or(std::vector<records::InspectedDraw>{}))
                    .first;
    }
    return found->second;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // A text cut short in its column is read whole where the pointer rests.
    if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole) return {};
    // The shared list has the station first, then the store's own columns.
    const int column = index.column() - (shared_ ? 1 : 0);
    if (column < 0) {
        return role == Qt::DisplayRole ? QVariant(StationAt(index.row()))
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::TextAlignmentRole) {
        return column == 0 || (column >= 2 && column <= 3)
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (const records::DecisionRecord* decision = DecisionAt(index.row()))
        return DecisionCell(*decision, column);
    const records::InspectedDraw* lot = LotAt(index.row());
    if (lot == nullptr) return {};
    const records::DrawRecord* record = &lot->record;
    switch (column) {
        case 0:
            return record->number;
        case 1:
            return record->draw.drawnAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case 2:
            return record->draw.lotSize;
        case 3:
            return record->draw.sampleCount;
        case 4:
            return records::OriginLabel(record->draw.origin);
        case 5:
            return lot->LotTexts().item;
        case 6:
            return lot->LotTexts().lot;
        case 7:
            return InspectionLabel(record->draw);
        default:
            break;
    }
    const QString verdict = lot->newestResult
                                ? records::VerdictLabel(lot->newestResult->result.verdict)
                                : QStringLiteral("未判定");
    // A lot of classes says each class's count beside its own verdict.
    const QString classes = records::ClassesSummary(*lot);
    return classes.isEmpty() ? verdict
                             : verdict + QStringLiteral("（") + classes + QStringLiteral("）");
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const int column = section - (shared_ ? 1 : 0);
    return column < 0 ? QStringLiteral("ステーション") : QString::fromUtf8(kHeaders[column]);
}
