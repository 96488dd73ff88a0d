#pragma once

// The sqlite3 shell run on a store as someone tampering with it would. The statements go in on
// its standard input, which carries UTF-8 on every platform: Windows would hand a command line
// to it in its ANSI code page.

#include <QProcess>
#include <QString>

namespace fakes {

struct ShellRun {
    bool finished = false;
    int exitCode = -1;
    QString output;  // trimmed, lines ending in "\n"
    QString error;
};

inline ShellRun SqliteShell(const QString& path, const QString& statements) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
    sqlite.write(statements.toUtf8() + '\n');
    sqlite.closeWriteChannel();
    ShellRun run;
    run.finished = sqlite.waitForFinished(10000);
    run.exitCode = sqlite.exitCode();
    run.output = QString::fromUtf8(sqlite.readAllStandardOutput())
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .trimmed();
    run.error = QString::fromUtf8(sqlite.readAllStandardError());
    return run;
}

}  // namespace fakes
