#include "programs/tolbek-draw/module_output.h"

#include <cstdio>

#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

void Tell(const QString& message) {
    Tell(std::string_view(message.toStdString()));
}

int Fail(int status, const QString& message) {
    Tell(message);
    return status;
}

int Finished(int status) {
    Out().flush();
    if (Out().status() != QTextStream::Ok) {
        TellNotWritten();
    } else if (Flushed()) {
        return status;
    }
    return status == kDone ? kNotPrinted : status;
}

}  // namespace tolbek_draw
