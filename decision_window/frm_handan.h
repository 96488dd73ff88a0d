#pragma once

// The decision window: a switch of a series only a person may make (reduced inspection, back to
// normal from reduced, resuming a discontinued series, or tightened inspection designated by the
// responsible authority), recorded with who decided and why.
// The series' state stands above; 記録する appends the decision to the record, where the store
// checks it against the series as it stands then.

#include <QDialog>

#include "records/record_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

class FrmHandan final : public QDialog {
    Q_OBJECT

public:
    // `status` is the series' as the window that opens this one read it; `shared` says whether
    // that is a shared ledger's, which the decision is then checked against.
    FrmHandan(QString storePath, records::SeriesKey key, const core::SchemeStatus& status,
              bool shared, core::Decision decision, QWidget* parent);
    FrmHandan(const FrmHandan&) = delete;
    FrmHandan& operator=(const FrmHandan&) = delete;

    QLabel* LabelJoutai;
    QLineEdit* TxtKensasha;
    QLineEdit* TxtRiyuu;
    QLabel* LabelRiyuu;
    QPushButton* CmdKiroku;

private:
    void CreateControls(const QString& sentence);
    void ConnectEvents();
    void Form_Load();
    void CmdKiroku_Click();

    QString storePath_;
    records::SeriesKey key_;
    core::SchemeStatus status_;
    bool shared_;
    core::Decision decision_;
};
