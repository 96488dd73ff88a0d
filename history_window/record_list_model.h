#pragma once

// The lots of a store as table rows, newest first, each draw with its newest result, and the
// decisions on a series in their places among them (unless the filter asks for a verdict or a lot
// number, which a decision has not). Rows are made known to the view a page at a time as it
// reaches the end of those it has (fetchMore), and read a page at a time as it shows them, so that
// a store of a million records opens in the time and memory of one of ten: a view keeps a few bytes
// for every row it knows. A filter keeps the lots of one item, one verdict, or a lot number. With a
// shared ledger it lists every station's rows instead, the station first, as pages of them are
// read apart from the window (SharedRowsWanted asks for the next), filtered by the server.

#include <QAbstractTableModel>
#include <map>
#include <vector>

#include "ledger/ledger.h"
#include "records/record_store.h"

class RecordListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    RecordListModel(const records::RecordStore& store, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The lot of a row, or nothing when it cannot be read or the row is a decision's.
    const records::InspectedDraw* LotAt(int row) const;
    // The decision of a row, or nothing when the row is a lot's.
    const records::DecisionRecord* DecisionAt(int row) const;
    const records::DrawRecord* RecordAt(int row) const;
    // Reads the store again from the start: records were added since, or it changed.
    void Reload();
    // The row of the store's draw of that number, fetching rows until it is reached; -1 when it
    // is not listed.
    int RowOf(qint64 number);
    // What a filter lists first: its decisions and first page, read apart from the window.
    struct FirstRead {
        records::LotFilter filter;
        records::Fallible<std::vector<records::DecisionRecord>> decisions;
        records::Fallible<std::vector<records::InspectedDraw>> page;
    };
    static FirstRead ReadFirst(const records::RecordStore& store, const records::LotFilter& filter);
    // Why nothing is listed, where the store could not be read; empty where it was.
    const QString& ReadError() const { return readError_; }
    // The store's lots as `read` found them first, and the pages after read as they are shown.
    void SetFilter(FirstRead read);
    // The filter the shared rows are read by, which come with the next SetShared.
    void SetSharedFilter(const records::LotFilter& filter) { filter_ = filter; }
    const records::LotFilter& Filter() const { return filter_; }
    // Every station's rows, newest first, listed from now on in place of the store's own: the
    // first page, then each next one as it is read.
    void SetShared(ledger::SharedPage page);
    void AddShared(ledger::SharedPage page);
    bool IsShared() const { return shared_.has_value(); }
    // The station of a row in the shared list; empty while the store's own are listed.
    QString StationAt(int row) const;
    // The store's lots the filter lets through, as a lot list is saved.
    records::Fallible<std::vector<records::InspectedDraw>> Listed() const;
    // The decisions the list holds, newest first.
    const std::vector<records::DecisionRecord>& Decisions() const { return decisions_; }

signals:
    // The shared rows after the first `known`, which the view has come to.
    void SharedRowsWanted(int known);

private:
    const std::vector<records::InspectedDraw>& Page(int page) const;
    const ledger::SharedRow* SharedAt(int row) const;
    // The rows known once the next page of lots is: its lots, with the decisions newer than each
    // placed before it, and after the last lot the oldest.
    struct Known {
        int rows = 0;
        int lots = 0;
        std::vector<int> decisionRows;
        bool more = false;
    };
    Known NextPage() const;
    void Take(Known known);
    void Show(FirstRead read);
    int LotIndexOf(int row) const;  // of a row that is a lot's

    static constexpr int kPageRows = 200;
    static constexpr std::size_t kPagesKept = 16;

    const records::RecordStore& store_;
    records::LotFilter filter_;
    QString readError_;
    int rows_ = 0;                                    // known to the view
    int lotsKnown_ = 0;                               // of those rows
    bool more_ = false;                               // the store may hold rows after those
    std::vector<records::DecisionRecord> decisions_;  // newest first
    std::vector<int> decisionRows_;                   // the rows of those placed so far, ascending
    mutable std::map<int, std::vector<records::InspectedDraw>> pages_;
    std::optional<std::vector<ledger::SharedRow>> shared_;
    bool sharedMore_ = false;   // the ledger may hold more rows than those
    bool sharedAsked_ = false;  // for the next page, not read yet
};
