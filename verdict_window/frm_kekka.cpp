#include "verdict_window/frm_kekka.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/result_layout.h"
#include "core/verdict.h"
#include "faces/japanese_faces.h"
#include "ui/appearance.h"
#include "ui/flex_grid.h"
#include "ui/key_ascii.h"
#include "ui/lot_fields.h"
#include "ui/user_settings.h"

using ui::Px;

namespace {

constexpr int kSpace = 32;

int RowsOf(int sampleCount) {
    return std::max(1, (sampleCount + core::kGridColumns - 1) / core::kGridColumns);
}

}  // namespace

FrmKekka::FrmKekka(const ui::Platform& platform, records::DrawRecord draw, QWidget* parent)
    : QDialog(parent), platform_(platform), draw_(std::move(draw)) {
    setObjectName(QStringLiteral("FrmKekka"));
    ui::PrepareModal(*this);
    setFont(faces::GothicFont(10, false));
    CreateControls();
    ConnectEvents();
    Form_Load();
}

void FrmKekka::CreateControls() {
    FGkensa = new FlexGrid(RowsOf(draw_.draw.sampleCount), core::kGridColumns, this);
    FGkensa->setObjectName(QStringLiteral("FGkensa"));
    FGkensa->setFont(faces::GothicFont(9, false));
    FGkensa->verticalHeader()->setDefaultSectionSize(FGkensa->fontMetrics().height() + 6);
    FGkensa->setAccessibleName(QStringLiteral("抜き取った番号（不適合品に印）"));
    FGkensa->setFixedSize(Px(9330), Px(3600));

    // Created in the order of the form, which is the order Tab goes through them.
    auto* form = new QFormLayout;
    const auto field = [&](const char* name, const QString& label, const QString& accessibleName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(accessibleName);
        form->addRow(label, edit);
        return edit;
    };
    TxtFutekigou =
        field("TxtFutekigou", QStringLiteral("不適合品数(&D)"), QStringLiteral("不適合品数"));
    TxtFutekigou->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    const std::vector<records::ClassPlan>& classes = draw_.draw.classes;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const records::ClassPlan& each = classes[i];
        const int judged = each.items.empty() ? draw_.draw.sampleCount : int(each.items.size());
        QLineEdit* count = field("TxtKubun",
                                 QStringLiteral("%1（%2 個、Ac %3、Re %4）(&%5)")
                                     .arg(each.name)
                                     .arg(judged)
                                     .arg(*each.plan.acceptance)
                                     .arg(*each.plan.rejection)
                                     .arg(i + 1),
                                 each.name);
        count->setObjectName(QStringLiteral("TxtKubun%1").arg(i + 1));
        // A class judged on a part of the sample says which items are its own.
        if (!each.items.empty()) {
            count->setToolTip(QStringLiteral("判定する番号：") + records::SampleText(each.items));
            auto* items = new QLabel(QStringLiteral("%1の判定に使う番号：%2")
                                         .arg(each.name, records::SampleText(each.items)),
                                     this);
            items->setObjectName(QStringLiteral("LabelKubun%1").arg(i + 1));
            items->setWordWrap(true);
            form->addRow(QString(), items);
        }
        count->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,5}")), count));
        TxtKubun.push_back(count);
    }
    if (!classes.empty()) TxtFutekigou->setReadOnly(true);
    OptGoukaku = new QRadioButton(QStringLiteral("合格(&G)"), this);
    OptGoukaku->setObjectName(QStringLiteral("OptGoukaku"));
    OptFugoukaku = new QRadioButton(QStringLiteral("不合格(&F)"), this);
    OptFugoukaku->setObjectName(QStringLiteral("OptFugoukaku"));
    auto* judgement = new QButtonGroup(this);
    judgement->addButton(OptGoukaku);
    judgement->addButton(OptFugoukaku);
    auto* choice = new QHBoxLayout;
    choice->addWidget(OptGoukaku);
    choice->addWidget(OptFugoukaku);
    choice->addStretch();
    form->addRow(QStringLiteral("判定者の判断"), choice);
    const ui::LotFields lot = ui::AddLotFields(this, form);
    TxtHinmoku = lot.item;
    TxtRottoBango = lot.lot;
    TxtKensasha = lot.inspector;
    TxtBikou = field("TxtBikou", QStringLiteral("備考(&B)"), QStringLiteral("備考"));
    TxtTeisei = field("TxtTeisei", QStringLiteral("訂正理由(&T)"), QStringLiteral("訂正理由"));

    const auto label = [this](const char* name, bool bold) {
        auto* text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(name));
        text->setWordWrap(true);
        if (bold) text->setFont(faces::GothicFont(10.5, true));
        return text;
    };
    LabelHantei = label("LabelHantei", true);
    LabelRireki = label("LabelRireki", false);
    LabelRiyuu = ui::AlarmLabel(this, "LabelRiyuu");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    CmdKiroku = buttons->addButton(QStringLiteral("記録する(&R)"), QDialogButtonBox::AcceptRole);
    CmdKiroku->setObjectName(QStringLiteral("CmdKiroku"));
    CmdKiroku->setDefault(true);
    CmdNashi = buttons->addButton(QStringLiteral("不適合品なし(&N)"), QDialogButtonBox::ActionRole);
    CmdNashi->setObjectName(QStringLiteral("CmdNashi"));
    CmdNashi->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("不適合品の番号をクリックするか、Space か Enter で印（✕）を付けます。"
                       "見分けられないときは不適合品数を入力します。"),
        this));
    layout->addWidget(FGkensa);
    layout->addLayout(form);
    layout->addWidget(LabelHantei);
    layout->addWidget(LabelRireki);
    layout->addWidget(LabelRiyuu);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmKekka::ConnectEvents() {
    connect(FGkensa, &QTableView::clicked, this, &FrmKekka::FGkensa_Click);
    connect(FGkensa, &FlexGrid::KeyPress, this, &FrmKekka::FGkensa_KeyPress);
    connect(TxtFutekigou, &QLineEdit::textChanged, this, &FrmKekka::TxtFutekigou_Change);
    for (QLineEdit* count : TxtKubun)
        connect(count, &QLineEdit::textChanged, this, &FrmKekka::TxtFutekigou_Change);
    connect(OptGoukaku, &QRadioButton::toggled, this, &FrmKekka::Judge);
    connect(CmdKiroku, &QPushButton::clicked, this, &FrmKekka::CmdKiroku_Click);
    connect(CmdNashi, &QPushButton::clicked, this, &FrmKekka::CmdNashi_Click);
}

void FrmKekka::Form_Load() {
    const records::Draw& draw = draw_.draw;
    setWindowTitle(QStringLiteral("検査結果　記録 %1（%2 個から %3 個）")
                       .arg(draw_.number)
                       .arg(draw.lotSize)
                       .arg(draw.sampleCount));
    FGkensa->Fill(core::GridFill(draw.sample));
    // The window is there to write: what a writer stopped inside its transaction is rolled back
    // first, so that the results read are the store's. A store that cannot be mended or read
    // says so when the result is recorded.
    static_cast<void>(platform_.store.MendInterruptedWrite());
    earlier_ =
        platform_.store.ResultsOf(draw_.number).value_or(std::vector<records::ResultRecord>{});
    if (draw.secondOf != 0) {
        setWindowTitle(windowTitle() +
                       QStringLiteral("　記録 %1 の第 2 サンプル").arg(draw.secondOf));
        const auto first = platform_.store.ResultsOf(draw.secondOf);
        if (first && !first->empty()) firstCount_ = first->back().result.nonconforming;
    }
    const records::InspectedDraw lot{
        draw_, earlier_.empty() ? std::nullopt : std::optional(earlier_.back())};
    // A correction starts from the result it corrects.
    if (lot.newestResult) {
        const records::Result& newest = lot.newestResult->result;
        for (const std::int16_t number : newest.marked) {
            marked_.insert(number);
            ShowMark(number);
        }
        TxtFutekigou->setText(QString::number(newest.nonconforming));
        for (std::size_t i = 0; i < newest.counts.size() && i < TxtKubun.size(); ++i)
            TxtKubun[i]->setText(QString::number(newest.counts[i].nonconforming));
        // The inspector's own verdict shows only where it is the verdict.
        if (!records::JudgingPlan(draw) && draw.classes.empty())
            (newest.verdict == records::Verdict::kAccept ? OptGoukaku : OptFugoukaku)
                ->setChecked(true);
    }
    // The draw's own texts stand; those it lacks may be completed.
    const records::Lot texts = lot.LotTexts();
    TxtHinmoku->setText(texts.item);
    TxtHinmoku->setReadOnly(!draw.lot.item.isEmpty());
    TxtRottoBango->setText(texts.lot);
    TxtRottoBango->setReadOnly(!draw.lot.lot.isEmpty());
    TxtKensasha->setText(
        !texts.inspector.isEmpty()
            ? texts.inspector
            : ui::UserSettings()->value(QStringLiteral("lot/inspector")).toString());
    TxtTeisei->setEnabled(!earlier_.empty());
    TxtTeisei->setPlaceholderText(earlier_.empty() ? QString()
                                                   : QStringLiteral("訂正には理由が必要です"));
    QStringList lines;
    for (const records::ResultRecord& entry : earlier_) lines << records::ResultSummary(entry);
    LabelRireki->setText(lines.isEmpty() ? QString()
                                         : QStringLiteral("これまでの検査結果（最後がこのロット"
                                                          "の結果）：\n") +
                                               lines.join(QLatin1Char('\n')));
    FGkensa->setFocus();
    Judge();
}

void FrmKekka::FGkensa_Click() {
    ToggleCurrentCell();
}

void FrmKekka::FGkensa_KeyPress(int& keyAscii) {
    if (keyAscii != kSpace && keyAscii != ui::kKeyEnter) return;
    ToggleCurrentCell();
    keyAscii = 0;
}

void FrmKekka::TxtFutekigou_Change() {
    Judge();
}

void FrmKekka::CmdKiroku_Click() {
    const std::optional<records::Result> result = ResultOfTheWindow();
    if (!result) return;
    const records::ResultAppended appended = platform_.store.Append(*result);
    if (!appended.record) {
        if (appended.refused) {
            LabelRiyuu->setText(appended.error);
        } else {
            platform_.messageBoxes.Critical(
                this, QStringLiteral("検査結果は記録されませんでした。\n") + appended.error,
                QStringLiteral("記録エラー"));
        }
        return;
    }
    if (!appended.notice.isEmpty()) platform_.messageBoxes.Critical(this, appended.notice);
    recorded_ = appended.record;
    ui::UserSettings()->setValue(QStringLiteral("lot/inspector"), result->lot.inspector);
    accept();
}

// A lot without nonconforming items, said as such: never a count left over, never a silent 0.
void FrmKekka::CmdNashi_Click() {
    if (!marked_.empty()) return;
    TxtFutekigou->setText(QStringLiteral("0"));
    for (QLineEdit* count : TxtKubun) count->setText(QStringLiteral("0"));
    CmdKiroku_Click();
}

void FrmKekka::ToggleCurrentCell() {
    const int k = core::OrdinalOf(FGkensa->Row(), FGkensa->Col()) - 1;
    if (k < 0 || k >= static_cast<int>(draw_.draw.sample.size())) return;  // an empty cell
    const std::int16_t number = draw_.draw.sample[static_cast<std::size_t>(k)];
    if (marked_.empty()) typedBeforeMarks_ = TxtFutekigou->text();
    if (!marked_.erase(number)) marked_.insert(number);
    // With the last mark gone, the count is what was typed before marking, not the marks' last.
    if (marked_.empty() && MarksCount()) {
        const QSignalBlocker quiet(TxtFutekigou);
        TxtFutekigou->setText(typedBeforeMarks_);
    }
    ShowMark(number);
    Judge();
}

void FrmKekka::ShowMark(std::int16_t number) {
    const std::vector<std::int16_t>& sample = draw_.draw.sample;
    const auto at = std::lower_bound(sample.begin(), sample.end(), number);
    if (at == sample.end() || *at != number) return;
    const core::Cell cell = core::CellOf(static_cast<int>(at - sample.begin()));
    FGkensa->SetTextMatrix(
        cell.row, cell.column,
        marked_.contains(number) ? QStringLiteral("✕ %1").arg(number) : QString::number(number));
}

bool FrmKekka::MarksCount() const {
    return draw_.draw.classes.empty() &&
           (!draw_.draw.plan || draw_.draw.plan->measure == core::Measure::kNonconformingItems);
}

std::optional<int> FrmKekka::ClassCount(std::size_t index) const {
    bool ok = false;
    const int typed = TxtKubun[index]->text().toInt(&ok);
    return ok ? std::optional<int>(typed) : std::nullopt;
}

QString FrmKekka::ClassesVerdict() const {
    QStringList parts;
    bool all = true;
    for (std::size_t i = 0; i < TxtKubun.size(); ++i) {
        const records::ClassPlan& each = draw_.draw.classes[i];
        const std::optional<int> d = ClassCount(i);
        if (!d) return {};
        const bool accepted = core::VerdictOf(*d, *each.plan.acceptance, *each.plan.rejection) ==
                              core::Verdict::kAccept;
        all = all && accepted;
        parts << QStringLiteral("%1 %2 個 %3")
                     .arg(each.name)
                     .arg(*d)
                     .arg(accepted ? QStringLiteral("合格") : QStringLiteral("不合格"));
    }
    return parts.join(QStringLiteral("、")) + QStringLiteral("　→ ロット ") +
           (all ? QStringLiteral("合格") : QStringLiteral("不合格"));
}

std::optional<int> FrmKekka::Nonconforming() const {
    if (!TxtKubun.empty()) {
        int sum = 0;
        for (std::size_t i = 0; i < TxtKubun.size(); ++i) {
            const std::optional<int> d = ClassCount(i);
            if (!d) return std::nullopt;
            sum += *d;
        }
        return sum;
    }
    if (!marked_.empty() && MarksCount()) return static_cast<int>(marked_.size());
    bool ok = false;
    const int typed = TxtFutekigou->text().toInt(&ok);
    return ok ? std::optional<int>(typed) : std::nullopt;
}

void FrmKekka::Judge() {
    // Marks are the count: the field follows them, and takes a count only when none is marked.
    // Classes and nonconformities are counted apart from the marks.
    TxtFutekigou->setReadOnly(!TxtKubun.empty() || (!marked_.empty() && MarksCount()));
    CmdNashi->setEnabled(marked_.empty());
    const std::optional<int> d = Nonconforming();
    if ((!marked_.empty() && MarksCount()) || (!TxtKubun.empty() && d)) {
        const QSignalBlocker quiet(TxtFutekigou);
        TxtFutekigou->setText(QString::number(*d));
    }
    const std::optional<records::Plan> plan = records::JudgingPlan(draw_.draw);
    const bool judgedByPlans = plan || !TxtKubun.empty();
    OptGoukaku->setEnabled(!judgedByPlans);
    OptFugoukaku->setEnabled(!judgedByPlans);
    if (!TxtKubun.empty()) {
        const QString verdict = ClassesVerdict();
        LabelHantei->setText(
            verdict.isEmpty() ? QStringLiteral("欠点の区分ごとの数を入力してください") : verdict);
        return;
    }
    if (!d) {
        LabelHantei->setText(
            QStringLiteral("不適合品に印を付けるか、不適合品数を入力してください"));
        return;
    }
    if (!plan) {
        LabelHantei->setText(QStringLiteral("不適合品数 %1 個　判定：抜取方式がないため、判定者の"
                                            "判断で合格か不合格を選んでください")
                                 .arg(*d));
        return;
    }
    const records::Verdict verdict = *records::VerdictBy(*plan, *d, firstCount_);
    const QString counted = plan->measure == core::Measure::kNonconformities
                                ? QStringLiteral("不適合数")
                                : QStringLiteral("不適合品数");
    if (draw_.draw.secondOf != 0) {
        LabelHantei->setText(
            !firstCount_
                ? QStringLiteral("第 1 サンプルの検査結果がありません")
                : QStringLiteral("%1 %2 個（第 1 サンプルと合わせて %3 個）　判定 %4（Ac2 %5、"
                                 "Re2 %6）")
                      .arg(counted)
                      .arg(*d)
                      .arg(*d + *firstCount_)
                      .arg(records::VerdictLabel(verdict))
                      .arg(*plan->acceptance2)
                      .arg(plan->rejection2.value_or(0)));
        return;
    }
    const QString stage = plan->IsDouble() ? QStringLiteral("1") : QString();
    LabelHantei->setText(
        QStringLiteral("%1 %2 個　判定 %3（Ac%4 %5、Re%4 %6）")
            .arg(counted)
            .arg(*d)
            .arg(records::VerdictLabel(verdict), stage)
            .arg(*plan->acceptance)
            .arg(*plan->rejection) +
        (verdict == records::Verdict::kSecondSample
             ? QStringLiteral("。記録すると、第 2 サンプルを抜き取って結果表示に出します")
             : QString()));
}

std::optional<records::Result> FrmKekka::ResultOfTheWindow() {
    const auto refuse = [this](const QString& why) {
        LabelRiyuu->setText(why);
        return std::nullopt;
    };
    records::Result result;
    result.drawNumber = draw_.number;
    result.judgedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const std::optional<int> d = Nonconforming();
    if (!d) {
        return refuse(
            QStringLiteral("不適合品に印を付けるか不適合品数を入力してください。"
                           "不適合品がなければ「不適合品なし」を押してください"));
    }
    result.nonconforming = *d;
    result.marked.assign(marked_.begin(), marked_.end());
    result.judgedBy = records::JudgingPlan(draw_.draw);
    for (std::size_t i = 0; i < TxtKubun.size(); ++i) {
        const records::ClassPlan& each = draw_.draw.classes[i];
        const int count = *ClassCount(i);  // all there, or d would not be
        result.counts.push_back({each.name, count,
                                 core::VerdictOf(count, *each.plan.acceptance,
                                                 *each.plan.rejection) == core::Verdict::kAccept});
    }
    if (!result.counts.empty()) {
        result.verdict = std::all_of(result.counts.begin(), result.counts.end(),
                                     [](const records::ClassCount& c) { return c.accepted; })
                             ? records::Verdict::kAccept
                             : records::Verdict::kReject;
    } else if (result.judgedBy) {
        if (draw_.draw.secondOf != 0 && !firstCount_)
            return refuse(QStringLiteral("第 1 サンプルの検査結果がないため、判定できません"));
        result.firstCount = firstCount_;
        result.verdict = *records::VerdictBy(*result.judgedBy, *d, firstCount_);
    } else if (OptGoukaku->isChecked() || OptFugoukaku->isChecked()) {
        result.verdict =
            OptGoukaku->isChecked() ? records::Verdict::kAccept : records::Verdict::kReject;
    } else {
        return refuse(QStringLiteral("判定者の判断で、合格か不合格を選んでください"));
    }
    for (auto [edit, name, kept] : {std::tuple{TxtHinmoku, "品目", &result.lot.item},
                                    std::tuple{TxtRottoBango, "ロット番号", &result.lot.lot},
                                    std::tuple{TxtKensasha, "検査者", &result.lot.inspector},
                                    std::tuple{TxtBikou, "備考", &result.remark},
                                    std::tuple{TxtTeisei, "訂正理由", &result.reason}}) {
        const std::optional<QString> text = ui::KeptText(edit, name, LabelRiyuu);
        if (!text) return std::nullopt;
        *kept = *text;
    }
    if (!earlier_.empty() && result.reason.isEmpty()) {
        TxtTeisei->setFocus();
        return refuse(
            QStringLiteral("この抽出には検査結果があります。訂正するには訂正理由を"
                           "入力してください"));
    }
    const QString refusal = records::ResultRefusal(draw_.draw, result);
    if (!refusal.isEmpty()) return refuse(refusal);
    return result;
}
