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
    // Wine at times fails to start a process at the first try, under load; the shell itself is
    // then started again, its statements not yet given.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
        if (sqlite.waitForStarted(30000)) break;
    }
    sqlite.write(statements.toUtf8() + '\n');
    sqlite.closeWriteChannel();
    ShellRun run;
    run.finished = sqlite.waitForFinished(60000);
    run.exitCode = sqlite.exitCode();
    run.output = QString::fromUtf8(sqlite.readAllStandardOutput())
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .trimmed();
    run.error = QString::fromUtf8(sqlite.readAllStandardError());
    return run;
}

}  // namespace fakes
