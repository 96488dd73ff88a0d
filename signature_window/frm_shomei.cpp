#include "signature_window/frm_shomei.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "faces/japanese_faces.h"
#include "ui/appearance.h"
#include "ui/lot_fields.h"
#include "ui/user_settings.h"

namespace {

// The printed name each account last signed with, so that an approver at the inspector's PC
// does not sign under the inspector's name.
QString NameKey(const QString& login) {
    return QStringLiteral("signature/") + QString::fromLatin1(login.toUtf8().toHex());
}

}  // namespace

FrmShomei::FrmShomei(const ui::Platform& platform, records::ResultRecord result, QWidget* parent)
    : QDialog(parent), platform_(platform), result_(std::move(result)) {
    setObjectName(QStringLiteral("FrmShomei"));
    setWindowTitle(QStringLiteral("署名　記録 %1").arg(result_.number));
    ui::PrepareModal(*this);
    setFont(faces::GothicFont(10, false));
    CreateControls();
    ConnectEvents();
    Form_Load();
}

void FrmShomei::CreateControls() {
    LabelKekka = new QLabel(records::ResultSummary(result_), this);
    LabelKekka->setObjectName(QStringLiteral("LabelKekka"));
    LabelKekka->setWordWrap(true);
    CboImi = new QComboBox(this);
    CboImi->setObjectName(QStringLiteral("CboImi"));
    CboImi->setAccessibleName(QStringLiteral("署名の意味"));
    for (const records::Meaning meaning : records::kMeanings)
        CboImi->addItem(records::MeaningLabel(meaning), static_cast<int>(meaning));
    TxtShimei = new QLineEdit(this);
    TxtShimei->setObjectName(QStringLiteral("TxtShimei"));
    TxtShimei->setAccessibleName(QStringLiteral("氏名"));
    TxtAccount = new QLineEdit(this);
    TxtAccount->setObjectName(QStringLiteral("TxtAccount"));
    TxtAccount->setAccessibleName(QStringLiteral("アカウント"));
    TxtPassword = new QLineEdit(this);
    TxtPassword->setObjectName(QStringLiteral("TxtPassword"));
    TxtPassword->setAccessibleName(QStringLiteral("パスワード"));
    TxtPassword->setEchoMode(QLineEdit::Password);
    LabelShomei = ui::AlarmLabel(this, "LabelShomei");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    CmdShomei = buttons->addButton(QStringLiteral("署名する"), QDialogButtonBox::AcceptRole);
    CmdShomei->setObjectName(QStringLiteral("CmdShomei"));
    CmdShomei->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("意味(&M)"), CboImi);
    form->addRow(QStringLiteral("氏名(&N)"), TxtShimei);
    form->addRow(QStringLiteral("アカウント(&A)"), TxtAccount);
    form->addRow(QStringLiteral("パスワード(&P)"), TxtPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelKekka);
    layout->addLayout(form);
    layout->addWidget(LabelShomei);
    layout->addWidget(buttons);
    setFixedWidth(480);
}

void FrmShomei::ConnectEvents() {
    connect(CmdShomei, &QPushButton::clicked, this, &FrmShomei::CmdShomei_Click);
    connect(TxtAccount, &QLineEdit::textEdited, this, &FrmShomei::TxtAccount_Change);
}

void FrmShomei::Form_Load() {
    TxtAccount->setText(platform_.reauthentication.SessionLogin());
    TxtAccount_Change();
    (TxtShimei->text().isEmpty() ? TxtShimei : TxtPassword)->setFocus();
}

void FrmShomei::TxtAccount_Change() {
    TxtShimei->setText(ui::UserSettings()->value(NameKey(TxtAccount->text().trimmed())).toString());
}

void FrmShomei::CmdShomei_Click() {
    const std::optional<QString> name = ui::KeptText(TxtShimei, "氏名", LabelShomei);
    if (!name) return;
    for (QLineEdit* field : {TxtShimei, TxtAccount}) {
        if (field->text().trimmed().isEmpty()) {
            LabelShomei->setText(
                QStringLiteral("%1を入力してください").arg(field->accessibleName()));
            field->setFocus();
            return;
        }
    }
    const records::Fallible<QString> proved =
        platform_.reauthentication.Proved(TxtAccount->text().trimmed(), TxtPassword->text());
    TxtPassword->clear();
    if (!proved) {
        LabelShomei->setText(proved.error());
        TxtPassword->setFocus();
        return;
    }
    records::Signature signature;
    signature.entryNumber = result_.number;
    signature.entryHash = result_.hash;
    signature.signedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    signature.meaning = static_cast<records::Meaning>(CboImi->currentData().toInt());
    signature.signer = *proved;
    signature.name = *name;
    const records::SignatureAppended appended = platform_.store.Append(signature);
    if (!appended.record) {
        LabelShomei->setText(QStringLiteral("署名できませんでした：") + appended.error);
        return;
    }
    ui::UserSettings()->setValue(NameKey(TxtAccount->text().trimmed()), *name);
    accept();
}
