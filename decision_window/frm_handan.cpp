#include "decision_window/frm_handan.h"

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

FrmHandan::FrmHandan(QString storePath, records::SeriesKey key, const core::SchemeStatus& status,
                     bool shared, core::Decision decision, QWidget* parent)
    : QDialog(parent),
      storePath_(std::move(storePath)),
      key_(std::move(key)),
      status_(status),
      shared_(shared),
      decision_(decision) {
    setObjectName(QStringLiteral("FrmHandan"));
    setWindowTitle(QStringLiteral("判断の記録　") + records::DecisionLabel(decision_));
    ui::PrepareModal(*this);
    setFont(faces::GothicFont(10, false));
    CreateControls(records::StatusSentence(key_, status_));
    ConnectEvents();
    Form_Load();
}

void FrmHandan::CreateControls(const QString& sentence) {
    LabelJoutai = new QLabel(sentence, this);
    LabelJoutai->setObjectName(QStringLiteral("LabelJoutai"));
    LabelJoutai->setWordWrap(true);
    TxtKensasha = new QLineEdit(this);
    TxtKensasha->setObjectName(QStringLiteral("TxtKensasha"));
    TxtKensasha->setAccessibleName(QStringLiteral("検査者"));
    TxtRiyuu = new QLineEdit(this);
    TxtRiyuu->setObjectName(QStringLiteral("TxtRiyuu"));
    TxtRiyuu->setAccessibleName(QStringLiteral("理由"));
    TxtRiyuu->setPlaceholderText(QStringLiteral("責任部門の合意、生産の状況、是正処置など"));
    LabelRiyuu = ui::AlarmLabel(this, "LabelRiyuu");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    CmdKiroku = buttons->addButton(QStringLiteral("記録する"), QDialogButtonBox::AcceptRole);
    CmdKiroku->setObjectName(QStringLiteral("CmdKiroku"));
    CmdKiroku->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("判断"), new QLabel(records::DecisionLabel(decision_), this));
    form->addRow(QStringLiteral("検査者(&K)"), TxtKensasha);
    form->addRow(QStringLiteral("理由(&W)"), TxtRiyuu);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelJoutai);
    layout->addLayout(form);
    layout->addWidget(LabelRiyuu);
    layout->addWidget(buttons);
    setFixedWidth(480);
}

void FrmHandan::ConnectEvents() {
    connect(CmdKiroku, &QPushButton::clicked, this, &FrmHandan::CmdKiroku_Click);
}

void FrmHandan::Form_Load() {
    TxtKensasha->setText(ui::UserSettings()->value(QStringLiteral("lot/inspector")).toString());
    (TxtKensasha->text().isEmpty() ? TxtKensasha : TxtRiyuu)->setFocus();
}

void FrmHandan::CmdKiroku_Click() {
    const std::optional<QString> inspector = ui::KeptText(TxtKensasha, "検査者", LabelRiyuu);
    if (!inspector) return;
    const std::optional<QString> reason = ui::KeptText(TxtRiyuu, "理由", LabelRiyuu);
    if (!reason) return;
    for (QLineEdit* field : {TxtKensasha, TxtRiyuu}) {
        if (field->text().trimmed().isEmpty()) {
            LabelRiyuu->setText(
                QStringLiteral("%1を入力してください")
                    .arg(field == TxtKensasha ? QStringLiteral("検査者") : QStringLiteral("理由")));
            field->setFocus();
            return;
        }
    }
    records::SchemeDecision decision;
    decision.decidedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    decision.item = key_.item;
    decision.level = key_.level;
    decision.aql = key_.aql;
    decision.className = key_.className;
    decision.decision = decision_;
    decision.inspector = *inspector;
    decision.reason = *reason;
    const records::DecisionAppended appended =
        records::RecordStore(storePath_)
            .Append(decision, shared_ ? std::optional(status_) : std::nullopt);
    if (!appended.record) {
        LabelRiyuu->setText(QStringLiteral("記録できませんでした：") + appended.error);
        return;
    }
    accept();
}
