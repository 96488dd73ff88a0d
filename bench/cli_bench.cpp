// tolbek-draw as a whole process beside the shell's own tools for the same job, the recorded
// draw beside the unrecorded one and beside the floor of any recording command (a process of its
// own making one durable 16 KB append, durable_append beside this program), and the recorded
// draw into a store of 10 records beside one of 10,000, all in interleaved rounds so that the
// machine's load falls on all alike. Prints medians and their ratios.
//   cli_bench TOLBEK_DRAW [ROUNDS]

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/filled_store.h"
#include "bench/median.h"

extern char** environ;

namespace {

double Seconds(const std::string& command) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cli_bench TOLBEK_DRAW [ROUNDS]\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string durableAppend =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/durable_append")).toStdString();
    const QTemporaryDir scratch;
    // Each store in a data folder of its own, as a user's is.
    const auto storeOf = [&](int records) {
        const QString data = scratch.filePath(QString::number(records));
        FillStore(data + QStringLiteral("/tolbek/records.sqlite3"), records);
        return "XDG_DATA_HOME='" + data.toStdString() + "' ";
    };
    const std::string draw = std::string("'") + argv[1] + "'";
    const std::string small = storeOf(10);
    const std::string large = storeOf(10000);
    const std::string floorFile = scratch.filePath(QStringLiteral("10/tolbek/floor")).toStdString();
    struct Measured {
        const char* name;
        std::string command;
        std::vector<double> seconds;
    };
    std::vector<Measured> measured{
        {"shuf -i 1-32736 -n 1000 | sort -n", "shuf -i 1-32736 -n 1000 | sort -n >/dev/null", {}},
        {"tolbek-draw --no-record 32736 1000", draw + " --no-record 32736 1000 >/dev/null", {}},
        {"recorded draw, store of 10 records", small + draw + " 32736 1000 >/dev/null", {}},
        {"recorded draw, store of 10,000 records", large + draw + " 32736 1000 >/dev/null", {}},
        {"one durable 16 KB append by a process",
         "'" + durableAppend + "' '" + floorFile + "'",
         {}},
    };
    for (int round = 0; round < rounds + 3; ++round) {
        for (Measured& m : measured) {
            const double seconds = Seconds(m.command);
            if (round >= 3) m.seconds.push_back(seconds);  // the first rounds warm the caches
        }
    }
    std::vector<double> medians;
    for (const Measured& m : measured) {
        medians.push_back(Median(m.seconds));
        std::printf("%-40s median %7.2f ms\n", m.name, medians.back() * 1e3);
    }
    const auto ratio = [&](std::size_t a, std::size_t b) {
        std::printf("%s / %s = %.2f\n", measured[a].name, measured[b].name,
                    medians[a] / medians[b]);
    };
    ratio(1, 0);
    ratio(2, 1);
    ratio(2, 4);
    ratio(3, 2);
}
