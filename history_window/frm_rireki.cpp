#include "history_window/frm_rireki.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "core/result_layout.h"
#include "faces/japanese_faces.h"
#include "history_window/record_list_model.h"
#include "ledger/ledger.h"
#include "signature_window/frm_shomei.h"
#include "ui/appearance.h"
#include "ui/flex_grid.h"
#include "ui/key_ascii.h"
#include "ui/user_settings.h"
#include "verdict_window/frm_kekka.h"

using ui::Px;

namespace {

const QString kGeometryKey = QStringLiteral("history/geometry");

}  // namespace

FrmRireki::FrmRireki(const ui::Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform), ledger_(ledger::ConfiguredLedger()) {
    setObjectName(QStringLiteral("FrmRireki"));
    setWindowTitle(QStringLiteral("履歴"));
    ui::PrepareModal(*this);
    CreateControls();
    ConnectEvents();
    Form_Load();
}

// The background check is stopped and waited for: it must not outlive the application.
FrmRireki::~FrmRireki() {
    verification_.cancel();
    verification_.waitForFinished();
    // The ledger's check ends at its next look at the flag, not waited for: a server slow to
    // answer must not hold the window.
    ledgerVerification_.cancel();
}

void FrmRireki::CreateControls() {
    TxtHinmoku = new QLineEdit(this);
    TxtHinmoku->setObjectName(QStringLiteral("TxtHinmoku"));
    TxtHinmoku->setAccessibleName(QStringLiteral("品目で絞り込む"));
    TxtHinmoku->setPlaceholderText(QStringLiteral("品目"));
    CboHantei = new QComboBox(this);
    CboHantei->setObjectName(QStringLiteral("CboHantei"));
    CboHantei->setAccessibleName(QStringLiteral("判定で絞り込む"));
    using Judged = records::LotFilter::Judged;
    for (const auto& [text, judged] :
         {std::pair{"すべての判定", Judged::kAll}, std::pair{"合格", Judged::kAccepted},
          std::pair{"不合格", Judged::kRejected}, std::pair{"未判定", Judged::kNotYet}}) {
        CboHantei->addItem(QString::fromUtf8(text), static_cast<int>(judged));
    }
    TxtRottoBango = new QLineEdit(this);
    TxtRottoBango->setObjectName(QStringLiteral("TxtRottoBango"));
    TxtRottoBango->setAccessibleName(QStringLiteral("ロット番号を探す"));
    TxtRottoBango->setPlaceholderText(QStringLiteral("ロット番号を探す"));
    TxtHizuke = new QLineEdit(this);
    TxtHizuke->setObjectName(QStringLiteral("TxtHizuke"));
    TxtHizuke->setAccessibleName(QStringLiteral("日付で絞り込む"));
    TxtHizuke->setPlaceholderText(QStringLiteral("日付 2026-12-20"));
    LabelKekka = new QLabel(this);
    LabelKekka->setObjectName(QStringLiteral("LabelKekka"));
    LabelKekka->setFont(faces::GothicFont(9, false));
    LabelKekka->setWordWrap(true);

    LabelSoushin = new QLabel(this);
    LabelSoushin->setObjectName(QStringLiteral("LabelSoushin"));
    LabelSoushin->setFont(faces::GothicFont(9, false));
    LabelSoushin->setVisible(ledger_.has_value());

    LabelKensyo = new QLabel(QStringLiteral("記録の改変を確認しています..."), this);
    LabelKensyo->setObjectName(QStringLiteral("LabelKensyo"));
    LabelKensyo->setFont(faces::GothicFont(9, false));
    LabelKensyo->setWordWrap(true);

    model_ = new RecordListModel(platform_.store, this);
    GridRireki = new QTableView(this);
    GridRireki->setObjectName(QStringLiteral("GridRireki"));
    GridRireki->setAccessibleName(QStringLiteral("記録の一覧"));
    GridRireki->setFont(faces::GothicFont(9, false));
    GridRireki->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRireki->setSelectionMode(QAbstractItemView::SingleSelection);
    GridRireki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRireki->setTabKeyNavigation(false);
    GridRireki->setWordWrap(false);
    GridRireki->verticalHeader()->hide();
    // Fixed row heights: the view then never asks every row for its size.
    GridRireki->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridRireki->verticalHeader()->setDefaultSectionSize(GridRireki->fontMetrics().height() + 6);
    // The model comes after the headers are set: set before, they lay out no row one by one.
    GridRireki->setModel(model_);
    // Each column as wide as what the first rows hold, and as the user then makes it; the last
    // takes the rest. Only the rows read first are measured, never the whole store.
    QHeaderView* header = GridRireki->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setResizeContentsPrecision(100);
    header->setStretchLastSection(true);
    GridRireki->setMinimumHeight(Px(3000));
    GridRireki->installEventFilter(this);

    FGkekka = new FlexGrid(core::kGridRows, core::kGridColumns, this);
    FGkekka->setObjectName(QStringLiteral("FGkekka"));
    FGkekka->setFont(faces::GothicFont(9, false));
    FGkekka->verticalHeader()->setDefaultSectionSize(FGkekka->fontMetrics().height() + 6);
    FGkekka->setAccessibleName(QStringLiteral("抜き取り結果"));
    FGkekka->setFixedSize(Px(9330), Px(5505));

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("絞り込み："), this));
    filter->addWidget(TxtHinmoku);
    filter->addWidget(CboHantei);
    filter->addWidget(TxtRottoBango);
    filter->addWidget(TxtHizuke);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelKensyo);
    layout->addWidget(LabelSoushin);
    layout->addLayout(filter);
    layout->addWidget(GridRireki, 1);
    layout->addWidget(LabelKekka);
    layout->addWidget(FGkekka, 0, Qt::AlignLeft);
    // As large as the user left it last time, and never smaller than what it holds.
    setSizeGripEnabled(true);
    if (!restoreGeometry(ui::UserSettings()->value(kGeometryKey).toByteArray())) resize(sizeHint());
}

void FrmRireki::done(int result) {
    ui::UserSettings()->setValue(kGeometryKey, saveGeometry());
    QDialog::done(result);
}

void FrmRireki::SizeColumns() {
    GridRireki->resizeColumnsToContents();
}

void FrmRireki::SayWhenNothingMatches() {
    if (model_->rowCount() == 0 && !Asked().IsEmpty())
        LabelKekka->setText(QStringLiteral("絞り込みに合う記録はありません"));
}

void FrmRireki::ConnectEvents() {
    connect(GridRireki->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FrmRireki::GridRireki_SelChange);
    connect(FGkekka, &FlexGrid::KeyPress, this, &FrmRireki::FGkekka_KeyPress);
    // Print and save work on the chosen record from the list and from its sample alike.
    const auto command = [this](const QString& text, const QKeySequence& key) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        GridRireki->addAction(action);
        FGkekka->addAction(action);
        return action;
    };
    connect(command(QStringLiteral("印刷..."), QKeySequence::Print), &QAction::triggered, this,
            &FrmRireki::MenuPrint_Click);
    connect(command(QStringLiteral("保存..."), QKeySequence::Save), &QAction::triggered, this,
            &FrmRireki::MenuSave_Click);
    connect(command(QStringLiteral("検査結果..."), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &FrmRireki::MenuKensa_Click);
    connect(command(QStringLiteral("署名..."), QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered, this, &FrmRireki::MenuShomei_Click);
    connect(command(QStringLiteral("ロット一覧を保存..."),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &FrmRireki::MenuIchiran_Click);
    connect(
        command(QStringLiteral("一覧を印刷..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
        &QAction::triggered, this, &FrmRireki::MenuIchiranInsatsu_Click);
    connect(TxtHinmoku, &QLineEdit::textChanged, this, &FrmRireki::TxtHinmoku_Change);
    connect(CboHantei, &QComboBox::currentIndexChanged, this, &FrmRireki::CboHantei_Click);
    connect(TxtRottoBango, &QLineEdit::textChanged, this, &FrmRireki::TxtRottoBango_Change);
    connect(TxtHizuke, &QLineEdit::textChanged, this, &FrmRireki::TxtRottoBango_Change);
    GridRireki->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(&verification_, &QFutureWatcher<records::Verification>::finished, this,
            &FrmRireki::Kensyo_Done);
    // The file for each commit, its folder for a store made or replaced.
    connect(&storeWatcher_, &QFileSystemWatcher::fileChanged, this, &FrmRireki::Kiroku_Change);
    connect(&storeWatcher_, &QFileSystemWatcher::directoryChanged, this, &FrmRireki::Kiroku_Change);
    storeSettling_.setSingleShot(true);
    storeSettling_.setInterval(50);
    connect(&storeSettling_, &QTimer::timeout, this, &FrmRireki::Kiroku_Settled);
    filterSettling_.setSingleShot(true);
    filterSettling_.setInterval(250);
    connect(&filterSettling_, &QTimer::timeout, this, &FrmRireki::Filter_Settled);
    connect(&filterRead_, &QFutureWatcher<RecordListModel::FirstRead>::finished, this,
            &FrmRireki::FilterRead_Finished);
    connect(&sharedRead_, &QFutureWatcher<SharedRead>::finished, this,
            &FrmRireki::SharedRead_Finished);
    connect(model_, &RecordListModel::SharedRowsWanted, this, &FrmRireki::StartSharedRead);
    connect(&lotListRead_, &QFutureWatcher<SharedRead>::finished, this,
            &FrmRireki::LotListRead_Finished);
    connect(&listRead_, &QFutureWatcher<SharedRead>::finished, this, &FrmRireki::ListRead_Finished);
    connect(&ledgerVerification_, &QFutureWatcher<ledger::LedgerVerification>::finished, this,
            &FrmRireki::DaichouKensyo_Done);
}

void FrmRireki::Form_Load() {
    ShowSoushin();
    StartSharedRead(0);
    const QString path = platform_.store.Path();
    for (const QString& watched : {QFileInfo(path).path(), path}) {
        if (QFileInfo::exists(watched)) storeWatcher_.addPath(watched);
    }
    if (model_->rowCount() == 0) {
        const QString error = SayWhyNothingIsListed();
        if (!error.isEmpty()) {
            // Over the window, once it is up.
            QTimer::singleShot(0, this, [this, error] {
                platform_.messageBoxes.Critical(this, error, QStringLiteral("記録ファイル"));
            });
        }
        return;
    }
    SizeColumns();
    GridRireki->setCurrentIndex(model_->index(0, 0));
    GridRireki->setFocus();
    // Once the list has painted (see eventFilter): the check reads the whole store, the window
    // only its first page, and the two would share the machine.
    GridRireki->viewport()->installEventFilter(this);
}

QString FrmRireki::SayWhyNothingIsListed() {
    const QString error = model_->ReadError();
    LabelKensyo->setText(error.isEmpty() ? QStringLiteral("記録はまだありません") : error);
    return error;
}

void FrmRireki::StartKensyo() {
    verification_.cancel();
    verification_.waitForFinished();
    verification_.setFuture(QtConcurrent::run(
        [path = platform_.store.Path()](QPromise<records::Verification>& promise) {
            promise.addResult(
                records::RecordStore(path).Verify([&promise] { return promise.isCanceled(); }));
        }));
    StartDaichouKensyo();
}

void FrmRireki::StartDaichouKensyo() {
    if (!ledger_) return;
    ledgerVerification_.cancel();
    ledgerVerification_.setFuture(
        QtConcurrent::run([settings = *ledger_, path = platform_.store.Path()](
                              QPromise<ledger::LedgerVerification>& promise) {
            promise.addResult(ledger::Ledger(settings).Verify(
                records::RecordStore(path), {}, [&promise] { return promise.isCanceled(); }));
        }));
}

void FrmRireki::DaichouKensyo_Done() {
    if (ledgerVerification_.isCanceled() || ledgerVerification_.future().resultCount() == 0) return;
    const ledger::LedgerVerification verification = ledgerVerification_.result();
    QStringList lines{soushin_};
    if (!verification.error.isEmpty()) {
        lines << verification.error;
    } else if (verification.Holds()) {
        lines << QStringLiteral(
                     "台帳の %1 件はすべて連なっていて、このステーションの記録と一致します")
                     .arg(verification.count);
    } else {
        if (!verification.broken.isEmpty()) lines << verification.broken;
        lines << verification.differ;
    }
    LabelSoushin->setText(lines.join(QLatin1Char('\n')));
    QPalette palette = LabelSoushin->palette();
    palette.setColor(QPalette::WindowText,
                     verification.Holds() ? QColor(Qt::black) : QColor(192, 0, 0));
    LabelSoushin->setPalette(palette);
}

void FrmRireki::ShowSoushin() {
    if (!ledger_) return;
    const ledger::LedgerStatus status =
        ledger::LocalStatus(platform_.store).value_or(ledger::LedgerStatus{});
    soushin_ =
        QStringLiteral("台帳へ未送信 %1 件%2")
            .arg(status.unsent)
            .arg(status.lastPush.isValid()
                     ? QStringLiteral("　最後の送信 %1")
                           .arg(status.lastPush.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     : QStringLiteral("　まだ送信していません"));
    LabelSoushin->setText(soushin_);
}

void FrmRireki::StartSharedRead(int offset) {
    if (!ledger_) return;
    if (offset == 0) ++sharedGeneration_;
    constexpr int kPage = 200;
    sharedRead_.setFuture(QtConcurrent::run(
        [settings = *ledger_, path = platform_.store.Path(), filter = model_->Filter(),
         read = SharedRead{sharedGeneration_, offset, ledger::SharedPage{}}]() mutable {
            read.page = ledger::Ledger(settings).Newest(records::RecordStore(path), read.offset,
                                                        kPage, filter, true);
            return read;
        }));
}

void FrmRireki::SharedRead_Finished() {
    SharedRead read = sharedRead_.result();
    if (read.generation != sharedGeneration_) return;  // the filter or the store moved on since
    if (!read.page) {
        ShowSoushin();
        LabelSoushin->setText(soushin_ + QStringLiteral("　") + read.page.error() +
                              (model_->IsShared()
                                   ? QString()
                                   : QStringLiteral("（このステーションの記録を表示しています）")));
        if (model_->IsShared()) model_->AddShared({{}, true});  // asked for again as it scrolls
        return;
    }
    if (read.offset > 0) {
        model_->AddShared(std::move(*read.page));
        return;
    }
    const int row = GridRireki->currentIndex().row();
    const QString station = model_->StationAt(row);
    const records::DrawRecord* before = Chosen();
    const qint64 chosen = before != nullptr ? before->number : 0;
    model_->SetShared(std::move(*read.page));
    FGkekka->Clear();
    LabelKekka->clear();
    SizeColumns();
    SayWhenNothingMatches();
    // The same lot where it is still listed.
    int same = 0;
    for (int r = 0; r < model_->rowCount() && !station.isEmpty(); ++r) {
        if (model_->StationAt(r) == station && model_->RecordAt(r) != nullptr &&
            model_->RecordAt(r)->number == chosen) {
            same = r;
            break;
        }
    }
    if (model_->rowCount() > 0) GridRireki->setCurrentIndex(model_->index(same, 0));
}

void FrmRireki::Kiroku_Change() {
    storeSettling_.start();
}

void FrmRireki::Kiroku_Settled() {
    const QString path = platform_.store.Path();
    if (QFileInfo::exists(path) && !storeWatcher_.files().contains(path)) {
        storeWatcher_.addPath(path);  // made, or put back, since the window opened
    }
    ShowSoushin();
    if (model_->IsShared()) {
        StartSharedRead(0);
        StartKensyo();
        return;
    }
    const records::DrawRecord* before = Chosen();
    const std::optional<qint64> chosen =
        before != nullptr ? std::optional(before->number) : std::nullopt;
    model_->Reload();
    if (model_->rowCount() == 0) {
        FGkekka->Clear();
        SayWhyNothingIsListed();
        return;
    }
    // The same record where it is still there, moved down by the records added above it.
    const int same = chosen ? model_->RowOf(*chosen) : -1;
    GridRireki->setCurrentIndex(model_->index(std::max(same, 0), 0));
    StartKensyo();
}

const records::DrawRecord* FrmRireki::Chosen() const {
    return model_->RecordAt(GridRireki->currentIndex().row());
}

void FrmRireki::GridRireki_SelChange() {
    FGkekka->Clear();
    LabelKekka->clear();
    if (const records::DecisionRecord* entry =
            model_->DecisionAt(GridRireki->currentIndex().row())) {
        const records::SchemeDecision& decision = entry->decision;
        LabelKekka->setText(QStringLiteral("判断（記録 %1）：%5（品目 %2・検査水準 %3・AQL %4）\n"
                                           "判断者：%6　日時：%7\n理由：%8")
                                .arg(entry->number)
                                .arg(decision.item, decision.level, decision.aql,
                                     records::DecisionLabel(decision.decision), decision.inspector,
                                     records::MomentText(decision.decidedAt), decision.reason));
        setWindowTitle(QStringLiteral("履歴　記録番号 %1　判断").arg(entry->number));
        return;
    }
    const records::DrawRecord* record = Chosen();
    if (record == nullptr) return;
    QStringList results;
    const QString station = model_->StationAt(GridRireki->currentIndex().row());
    if (station.isEmpty() || station == ledger_->station) {
        for (const records::ResultRecord& entry :
             platform_.store.ResultsOf(record->number)
                 .value_or(std::vector<records::ResultRecord>{})) {
            results << records::ResultSummary(entry);
            for (const records::SignatureRecord& signature :
                 platform_.store.SignaturesOf(entry.number)
                     .value_or(std::vector<records::SignatureRecord>{})) {
                results << QStringLiteral("　") + records::SignatureSummary(signature);
            }
        }
    } else if (const auto& newest = model_->LotAt(GridRireki->currentIndex().row())->newestResult) {
        results << records::ResultSummary(*newest);  // another station's: the one the ledger has
    }
    if (!results.isEmpty()) {
        LabelKekka->setText(QStringLiteral("検査結果（最後がこのロットの結果）：\n") +
                            results.join(QLatin1Char('\n')));
    }
    FGkekka->Fill(core::GridFill(record->draw.sample));
    setWindowTitle(QStringLiteral("履歴　記録番号 %1　最大数 ＝ %2　抜き取り数 ＝ %3")
                       .arg(record->number)
                       .arg(record->draw.lotSize)
                       .arg(record->draw.sampleCount));
}

bool FrmRireki::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GridRireki->viewport() && event->type() == QEvent::Paint) {
        GridRireki->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, &FrmRireki::StartKensyo);  // once this paint is done
    }
    if (watched == GridRireki && event->type() == QEvent::KeyPress &&
        ui::SwallowedBy(*static_cast<QKeyEvent*>(event),
                        [this](int& keyAscii) { GridRireki_KeyPress(keyAscii); })) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmRireki::GridRireki_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEnter) {
        keyAscii = 0;
        FGkekka->setFocus();
    }
}

void FrmRireki::FGkekka_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kKeyEscape) {
        keyAscii = 0;
        close();
    }
}

void FrmRireki::MenuPrint_Click() {
    if (const auto* lot = model_->LotAt(GridRireki->currentIndex().row())) {
        platform_.recordOutput.Print(this, ledger::SheetOf(platform_.store, *lot));
    }
}

void FrmRireki::MenuSave_Click() {
    if (const auto* lot = model_->LotAt(GridRireki->currentIndex().row())) {
        platform_.recordOutput.Save(this, ledger::SheetOf(platform_.store, *lot));
    }
}

bool FrmRireki::OfThisStation(const QString& what) {
    // An entry refers to another by the number of the store it is recorded in.
    const QString station = model_->StationAt(GridRireki->currentIndex().row());
    if (station.isEmpty() || station == ledger_->station) return true;
    platform_.messageBoxes.Critical(
        this,
        QStringLiteral("この抽出はステーション %1 の記録です。%2はそのステーションで"
                       "記録してください")
            .arg(station, what),
        what);
    return false;
}

void FrmRireki::MenuKensa_Click() {
    const records::DrawRecord* record = Chosen();
    if (record == nullptr || !OfThisStation(QStringLiteral("検査結果"))) return;
    FrmKekka inspection(platform_, *record, this);
    if (inspection.exec() == QDialog::Accepted) Kiroku_Settled();
}

void FrmRireki::MenuShomei_Click() {
    const records::InspectedDraw* lot = model_->LotAt(GridRireki->currentIndex().row());
    if (lot == nullptr || !OfThisStation(QStringLiteral("署名"))) return;
    if (!lot->newestResult) {
        platform_.messageBoxes.Critical(
            this,
            QStringLiteral("記録 %1 にはまだ検査結果がありません。署名するのは検査結果です")
                .arg(lot->record.number),
            QStringLiteral("署名"));
        return;
    }
    FrmShomei signing(platform_, *lot->newestResult, this);
    if (signing.exec() == QDialog::Accepted) Kiroku_Settled();
}

void FrmRireki::MenuIchiran_Click() {
    if (!model_->IsShared()) {
        const auto listed = model_->Listed();
        if (listed) {
            platform_.recordOutput.SaveLots(this, *listed);
        } else {
            platform_.messageBoxes.Critical(this, listed.error(),
                                            QStringLiteral("ロット一覧を保存"));
        }
        return;
    }
    // Every lot the filter lets through, not only the pages shown: read from the server first.
    lotListRead_.setFuture(QtConcurrent::run(
        [settings = *ledger_, path = platform_.store.Path(), filter = model_->Filter()] {
            SharedRead read;
            read.page =
                ledger::Ledger(settings).Newest(records::RecordStore(path), 0, -1, filter, false);
            return read;
        }));
}

void FrmRireki::LotListRead_Finished() {
    SharedRead read = lotListRead_.result();
    if (!read.page) {
        platform_.messageBoxes.Critical(this, read.page.error(),
                                        QStringLiteral("ロット一覧を保存"));
        return;
    }
    std::vector<records::InspectedDraw> lots;
    for (ledger::SharedRow& row : read.page->rows) {
        if (auto* lot = std::get_if<records::InspectedDraw>(&row.entry))
            lots.push_back(std::move(*lot));
    }
    platform_.recordOutput.SaveLots(this, lots);
}

namespace {

constexpr std::size_t kMostListed = 2000;  // entries a printed list takes; more want a filter

// "履歴　品目 A-100　2026-12-20": what the printed list is of.
QString ListTitle(const records::LotFilter& filter) {
    QStringList parts{QStringLiteral("履歴")};
    if (!filter.item.isEmpty()) parts << QStringLiteral("品目 ") + filter.item;
    if (!filter.day.isEmpty()) parts << filter.day;
    if (!filter.lotContains.isEmpty()) parts << QStringLiteral("ロット ") + filter.lotContains;
    using Judged = records::LotFilter::Judged;
    if (filter.judged == Judged::kAccepted) parts << QStringLiteral("合格");
    if (filter.judged == Judged::kRejected) parts << QStringLiteral("不合格");
    if (filter.judged == Judged::kNotYet) parts << QStringLiteral("未判定");
    return parts.join(QStringLiteral("　"));
}

qint64 NumberOf(const records::SeriesEntry& entry) {
    if (const auto* decision = std::get_if<records::DecisionRecord>(&entry))
        return decision->number;
    return std::get<records::InspectedDraw>(entry).record.number;
}

}  // namespace

void FrmRireki::MenuIchiranInsatsu_Click() {
    if (model_->IsShared()) {
        listRead_.setFuture(QtConcurrent::run(
            [settings = *ledger_, path = platform_.store.Path(), filter = model_->Filter()] {
                SharedRead read;
                read.page = ledger::Ledger(settings).Newest(records::RecordStore(path), 0,
                                                            kMostListed + 1, filter, true);
                return read;
            }));
        return;
    }
    // Refused before a long list is read at all.
    if (!Printable(static_cast<std::size_t>(model_->rowCount()))) return;
    const auto lots = model_->Listed();
    if (!lots) {
        platform_.messageBoxes.Critical(this, lots.error(), QStringLiteral("一覧を印刷"));
        return;
    }
    // This store's lots and decisions, newest first, each in its place.
    std::vector<records::SeriesEntry> entries(lots->begin(), lots->end());
    entries.insert(entries.end(), model_->Decisions().begin(), model_->Decisions().end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return NumberOf(a) > NumberOf(b); });
    PrintListed(std::move(entries));
}

void FrmRireki::ListRead_Finished() {
    SharedRead read = listRead_.result();
    if (!read.page) {
        platform_.messageBoxes.Critical(this, read.page.error(), QStringLiteral("一覧を印刷"));
        return;
    }
    std::vector<records::SeriesEntry> entries;
    for (ledger::SharedRow& row : read.page->rows) {
        std::visit([&entries](auto& entry) { entries.emplace_back(std::move(entry)); }, row.entry);
    }
    PrintListed(std::move(entries));
}

bool FrmRireki::Printable(std::size_t entries) {
    if (entries <= kMostListed) return true;
    platform_.messageBoxes.Critical(
        this,
        QStringLiteral("一覧は %1 件までです。日付か品目で絞り込んでから印刷してください")
            .arg(kMostListed),
        QStringLiteral("一覧を印刷"));
    return false;
}

void FrmRireki::PrintListed(std::vector<records::SeriesEntry> entries) {
    if (!Printable(entries.size())) return;
    platform_.recordOutput.PrintList(this, ListTitle(model_->Filter()), entries);
}

void FrmRireki::TxtHinmoku_Change() {
    Filter(true);
}

void FrmRireki::CboHantei_Click() {
    Filter(false);
}

void FrmRireki::TxtRottoBango_Change() {
    Filter(true);
}

void FrmRireki::Filter(bool typed) {
    const records::LotFilter filter = Asked();
    if (model_->IsShared()) {
        model_->SetSharedFilter(filter);
        if (!typed) {
            StartSharedRead(0);
            return;
        }
        ++sharedGeneration_;  // a page of the filter before is of no account now
        filterSettling_.start();
        return;
    }
    // Read apart from the window, which goes on taking keys.
    filterRead_.setFuture(QtConcurrent::run([path = platform_.store.Path(), filter] {
        records::RecordStore store(path);
        return RecordListModel::ReadFirst(store, filter);
    }));
}

records::LotFilter FrmRireki::Asked() const {
    // A day as 2026-12-20 or 2026/12/20; anything else is no day yet.
    const QString typed = TxtHizuke->text().trimmed().replace(QLatin1Char('/'), QLatin1Char('-'));
    const QDate day = QDate::fromString(typed, QStringLiteral("yyyy-MM-dd"));
    return {TxtHinmoku->text().trimmed(),
            static_cast<records::LotFilter::Judged>(CboHantei->currentData().toInt()),
            TxtRottoBango->text().trimmed(),
            day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
}

void FrmRireki::FilterRead_Finished() {
    RecordListModel::FirstRead read = filterRead_.result();
    if (model_->IsShared() || read.filter != Asked()) return;  // a newer one is on its way
    model_->SetFilter(std::move(read));
    FGkekka->Clear();
    LabelKekka->clear();
    SizeColumns();
    SayWhenNothingMatches();
    if (model_->rowCount() == 0) return;
    GridRireki->setCurrentIndex(model_->index(0, 0));
}

void FrmRireki::Filter_Settled() {
    StartSharedRead(0);  // the list follows once the server has answered
}

void FrmRireki::Kensyo_Done() {
    if (verification_.isCanceled() || verification_.future().resultCount() == 0) return;
    const records::Verification verification = verification_.result();
    QStringList lines;
    bool alarm = true;
    if (!verification.error.isEmpty()) {
        lines << verification.error;
    } else if (verification.broken) {
        lines << verification.broken->text +
                     QStringLiteral("。改変・削除・入れ替えの疑いがあります。");
    } else {
        lines << verification.CountText() +
                     QStringLiteral("が元のままです（改変・削除・入れ替えなし）");
        alarm = !verification.warnings.isEmpty();
    }
    lines << verification.warnings << verification.earlierStores;
    LabelKensyo->setText(lines.join(QLatin1Char('\n')));
    QPalette palette = LabelKensyo->palette();
    palette.setColor(QPalette::WindowText, alarm ? QColor(192, 0, 0) : QColor(Qt::black));
    LabelKensyo->setPalette(palette);
    if (!verification.error.isEmpty()) {
        platform_.messageBoxes.Critical(this, verification.error, QStringLiteral("記録ファイル"));
    }
}
