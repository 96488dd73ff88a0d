#pragma once

// The history window: every record of the store, newest first, in GridRireki; the record chosen
// shows its sample in FGkekka in the result window's look, and prints, saves and copies as the
// result window does. LabelKensyo tells whether the chain holds over all records, which is
// checked in the background so that the window opens at once whatever the store's size. Records
// drawn while it is open (from the command line) come into the list as the store changes.
//
// Each lot shows its 品目, ロット and 判定 (合格, 不合格, 未判定); the list keeps the lots of one
// item, one verdict, or those whose lot number holds a text. The chosen record's results, with
// the ones they corrected, stand under the list; 検査結果... (Ctrl+E) records one, and
// 署名... (Ctrl+G) signs its newest result, and ロット一覧を保存... (Ctrl+Shift+S) saves the listed
// lots as CSV.
//
// A station of a shared ledger lists every station's lots and decisions instead, the station
// first, a page at a time as the list scrolls, read and filtered by the server apart from the
// window; it says above the list what is not sent there yet, and whether the ledger's chain holds
// with this station's entries in it, checked in the background as the store's own chain is.
//
// Keys: arrows move through the records, Enter goes to the sample, Esc closes.

#include <QDialog>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QTimer>

#include "history_window/record_list_model.h"
#include "ledger/ledger.h"
#include "records/record_store.h"
#include "ui/platform.h"

class FlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

class FrmRireki final : public QDialog {
    Q_OBJECT

public:
    FrmRireki(const ui::Platform& platform, QWidget* parent);
    ~FrmRireki() override;
    FrmRireki(const FrmRireki&) = delete;
    FrmRireki& operator=(const FrmRireki&) = delete;

    QTableView* GridRireki;
    FlexGrid* FGkekka;
    QLabel* LabelKensyo;
    QLabel* LabelSoushin;      // with a shared ledger: what is not sent yet, and the last push
    QLineEdit* TxtHinmoku;     // lots of this item only
    QComboBox* CboHantei;      // of this verdict only
    QLineEdit* TxtRottoBango;  // whose lot number holds this
    QLineEdit* TxtHizuke;      // drawn or decided that day
    QLabel* LabelKekka;        // the chosen record's results

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;  // remembers the window's size

private:
    void CreateControls();
    void ConnectEvents();
    void SizeColumns();  // to what the rows read so far hold
    void SayWhenNothingMatches();

    void Form_Load();
    void GridRireki_SelChange();
    void GridRireki_KeyPress(int& keyAscii);
    void FGkekka_KeyPress(int& keyAscii);
    void MenuPrint_Click();
    void MenuSave_Click();
    void MenuKensa_Click();
    void MenuShomei_Click();                  // the chosen lot's newest result signed
    bool OfThisStation(const QString& what);  // false after saying where `what` is recorded
    void MenuIchiran_Click();
    void LotListRead_Finished();      // with a ledger: every lot of the filter, to be saved
    void MenuIchiranInsatsu_Click();  // the listed lots and decisions, on paper
    void ListRead_Finished();         // with a ledger: every entry of the filter, to be printed
    void PrintListed(std::vector<records::SeriesEntry> entries);
    bool Printable(std::size_t entries);  // false after saying the list is too long
    void TxtHinmoku_Change();
    void CboHantei_Click();
    void TxtRottoBango_Change();
    void Kensyo_Done();
    void Kiroku_Change();
    void Kiroku_Settled();
    void Filter_Settled();

    const records::DrawRecord* Chosen() const;
    void StartKensyo();
    void ShowSoushin();
    // Every station's rows from `offset` on, from the shared ledger, apart from the window; a read
    // from 0 makes the one under way of no account.
    void StartSharedRead(int offset);
    void SharedRead_Finished();
    void StartDaichouKensyo();  // the ledger's chain, in the background
    void DaichouKensyo_Done();
    // The list as the filter's fields ask, read apart from the window; with a ledger, once typing
    // pauses where `typed`.
    void Filter(bool typed);
    void FilterRead_Finished();
    records::LotFilter Asked() const;  // what the filter's fields ask for
    QString SayWhyNothingIsListed();   // in LabelKensyo; the store's error, if that is why

    struct SharedRead {
        int generation = 0;
        int offset = 0;
        records::Fallible<ledger::SharedPage> page{ledger::SharedPage{}};
    };
    ui::Platform platform_;
    std::optional<ledger::LedgerSettings> ledger_;  // a station of a shared ledger
    RecordListModel* model_ = nullptr;
    QFutureWatcher<records::Verification> verification_;
    QFutureWatcher<SharedRead> sharedRead_;
    QFutureWatcher<SharedRead> lotListRead_;
    QFutureWatcher<SharedRead> listRead_;
    int sharedGeneration_ = 0;  // of the newest read from the first row
    QFutureWatcher<ledger::LedgerVerification> ledgerVerification_;
    QString soushin_;  // what LabelSoushin says of the pushes, before the ledger's check
    QFileSystemWatcher storeWatcher_;
    QTimer storeSettling_;   // a commit touches the file and its folder more than once
    QTimer filterSettling_;  // the shared list is read again once typing a filter pauses
    QFutureWatcher<RecordListModel::FirstRead> filterRead_;
};
