#pragma once

// How the records module's commands speak: figures on standard output, words on standard error.

#include <QString>
#include <QTextStream>

namespace tolbek_draw {

QTextStream& Out();
void Tell(const QString& message);
// Tells `message` and returns `status`.
int Fail(int status, const QString& message);
// What reached standard output: a status that says done is kept only when it all did.
int Finished(int status);

}  // namespace tolbek_draw
