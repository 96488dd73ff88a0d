#pragma once

// The signature window: the lot's newest result signed with its meaning (実施・確認・承認) by a
// person who proves who they are again with their account's password, as the system proves it.
// The result stands above; 署名する records the signature, where the store checks it against
// the result as it is then (a correction since, 承認 by the account that did the work).

#include <QDialog>

#include "records/record_store.h"
#include "ui/platform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmShomei final : public QDialog {
    Q_OBJECT

public:
    FrmShomei(const ui::Platform& platform, records::ResultRecord result, QWidget* parent);
    FrmShomei(const FrmShomei&) = delete;
    FrmShomei& operator=(const FrmShomei&) = delete;

    QLabel* LabelKekka;    // what is signed
    QComboBox* CboImi;     // the signature's meaning
    QLineEdit* TxtShimei;  // the signer's printed name
    QLineEdit* TxtAccount;
    QLineEdit* TxtPassword;
    QLabel* LabelShomei;  // why it was not signed
    QPushButton* CmdShomei;

private:
    void CreateControls();
    void ConnectEvents();
    void Form_Load();
    void TxtAccount_Change();  // the name that account signed with last
    void CmdShomei_Click();

    ui::Platform platform_;
    records::ResultRecord result_;
};
