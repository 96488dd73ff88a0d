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
// ロット一覧を保存... (Ctrl+Shift+S) saves the listed lots as CSV.
//
// A station of a shared ledger lists every station's lots instead, the station first, once the
// ledger has been read, and says above the list what is not sent there yet.
//
// Keys: arrows move through the records, Enter goes to the sample, Esc closes.

#include <QDialog>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QTimer>

#include "ledger/ledger.h"
#include "records/record_store.h"
#include "ui/platform.h"

class FlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class RecordListModel;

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
    QLabel* LabelKekka;        // the chosen record's results

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ConnectEvents();

    void Form_Load();
    void GridRireki_SelChange();
    void GridRireki_KeyPress(int& keyAscii);
    void FGkekka_KeyPress(int& keyAscii);
    void MenuPrint_Click();
    void MenuSave_Click();
    void MenuKensa_Click();
    void MenuIchiran_Click();
    void TxtHinmoku_Change();
    void CboHantei_Click();
    void TxtRottoBango_Change();
    void Kensyo_Done();
    void Kiroku_Change();
    void Kiroku_Settled();

    const records::Record* Chosen() const;
    void StartKensyo();
    void ShowSoushin();
    void StartSharedRead();  // every station's lots, from the shared ledger, apart from the window
    void SharedRead_Finished();
    void Filter();                    // the list as the filter's fields ask
    QString SayWhyNothingIsListed();  // in LabelKensyo; the store's error, if that is why

    struct SharedLots {
        std::optional<std::vector<ledger::StationLot>> lots;
        QString error;
    };
    ui::Platform platform_;
    std::optional<ledger::LedgerSettings> ledger_;  // a station of a shared ledger
    RecordListModel* model_ = nullptr;
    QFutureWatcher<records::Verification> verification_;
    QFutureWatcher<SharedLots> sharedRead_;
    QFileSystemWatcher storeWatcher_;
    QTimer storeSettling_;  // a commit touches the file and its folder more than once
};
