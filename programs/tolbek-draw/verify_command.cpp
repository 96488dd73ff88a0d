/*
 * Verifies the store and reports what came of it: notes go through Tell first, then comes either a
 * refusal with the break's place or the count of records.
 */
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int VerifyCommand(const records::RecordStore& store) {
    const records::Verification verification = store.Verify();
    if (!verification.error.isEmpty()) return Fail(kRefused, verification.error);
    for (const QString& line : verification.earlierStores + verification.warnings) Tell(line);
    if (verification.broken) {
        // The place, such as 7-8, goes to Out by itself; the explanation goes through Fail.
        Out() << verification.broken->Place() << '\n';
        return Fail(kRefused, verification.broken->text);
    }
    Out() << verification.count << '\n';
    Tell(verification.CountText() + QStringLiteral("はすべて元のままです"));
    return kDone;
}

}  // namespace tolbek_draw
