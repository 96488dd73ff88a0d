// The records module of tolbek-draw: recording a draw, and every command that reads the store.
// Built twice: without the printed pages (Qt Core and SQL, quick to load), and with them for
// --pdf (Qt Gui and Widgets as well).

#include <QCoreApplication>
#include <memory>
#ifdef TOLBEK_DRAW_PDF
#include <QApplication>
#endif

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {
namespace {

// Qt's own warnings (a device that cannot seek, a driver's failed rollback) are the program's
// messages too, and name it as every other does.
void TellQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    Tell(message.toStdString());
}

void NameTheApplication() {
    qInstallMessageHandler(TellQtMessage);
    // The store's folder is named for the application: records.sqlite3 in .../tolbek/.
    QCoreApplication::setApplicationName(QStringLiteral("tolbek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLBEK_VERSION));
}

int Run(const Request& request, const records::plain::CommandLineDraw* drawn, bool printed) {
    NameTheApplication();
    if (drawn != nullptr) return RecordDraw(*drawn, printed);

    int argc = 1;
    char name[] = "tolbek-draw";
    char* argv[] = {name, nullptr};
#ifdef TOLBEK_DRAW_PDF
    // A PDF needs fonts, and its OC curve a widgets application to lay it out, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
#else
    const QCoreApplication application(argc, argv);
#endif
    records::RecordStore store(records::RecordStore::DefaultPath());
    switch (request.command) {
        case Command::kList:
            return ListCommand(request, store);
        case Command::kShow:
            return ShowCommand(request, store);
        case Command::kVerify:
            return request.ledger ? VerifyLedgerCommand(store) : VerifyCommand(store);
        case Command::kPush:
            return PushCommand(store);
        case Command::kLedgerStatus:
            return LedgerStatusCommand(store);
        case Command::kLedgerSchema:
            return LedgerSchemaCommand();
        case Command::kBackup:
            return BackupCommand(request, store);
        case Command::kStationKey:
            return StationKeyCommand(store);
        case Command::kCheckpoint:
            return CheckpointCommand(store);
        case Command::kVerifyCheckpoint:
            return VerifyCheckpointCommand(request, store);
        case Command::kProve:
            return ProveCommand(request, store);
        case Command::kProveConsistency:
            return ProveConsistencyCommand(request, store);
        case Command::kSign:
            return SignCommand(request, store);
        case Command::kCheckProof:
            return CheckProofCommand(request);
        case Command::kResult:
            return ResultCommand(request, store);
        case Command::kSecondSample:
            return SecondSampleCommand(request, store);
        case Command::kScheme:
            return SchemeCommand(request, store);
        case Command::kDecide:
            return DecideCommand(request, store);
        case Command::kDefineItem:
            return DefineItemCommand(request, store);
        case Command::kItems:
            return ItemsCommand(store);
        case Command::kDraw:
        case Command::kPlan:
        case Command::kOc:
            break;
    }
    return kUsage;  // the program carries these out itself
}

}  // namespace
}  // namespace tolbek_draw

namespace {

int RecordsRun(const tolbek_draw::Request* request, const records::plain::CommandLineDraw* drawn,
               bool printed) {
    return tolbek_draw::Finished(tolbek_draw::Run(*request, drawn, printed));
}

int SeriesSeverity(const tolbek_draw::Request* request) {
    tolbek_draw::NameTheApplication();
    return tolbek_draw::SeriesSeverity(*request);
}

int ItemPlan(tolbek_draw::Request* request) {
    tolbek_draw::NameTheApplication();
    return tolbek_draw::ItemPlan(*request);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TolbekModuleTable* tolbek_module() {
    static constexpr TolbekModuleTable kTable{kTolbekBuild, RecordsRun, SeriesSeverity, nullptr,
                                              ItemPlan};
    return &kTable;
}
