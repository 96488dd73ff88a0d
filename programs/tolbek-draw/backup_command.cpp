#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int BackupCommand(const Request& request, const records::RecordStore& store) {
    const QString target = QString::fromStdString(request.file);
    const records::Fallible<records::Head> head = store.Backup(target);
    if (!head) return Fail(kRefused, head.error());
    Out() << head->number << '\t' << head->hash << '\n';
    Tell(QStringLiteral("記録 %1 件を %2 にバックアップしました").arg(head->number).arg(target));
    return kDone;
}

}  // namespace tolbek_draw
