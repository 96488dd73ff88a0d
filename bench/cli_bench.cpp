// tolbek-draw as a whole process beside the shell's own tools for the same job, and the recorded
// draw beside the unrecorded one and beside one fdatasync of a small file in the store's folder
// (the floor of any durable append), in interleaved rounds so that the machine's load falls on
// all alike; then the recorded draw again once the store holds a thousand records more, to show
// that its cost does not grow with the store. Prints medians and their ratios.
//   cli_bench TOLBEK_DRAW [ROUNDS]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// One durable append of a line to a small file: open, write, fdatasync, close.
double SyncedAppendSeconds(const std::filesystem::path& file) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, "a line of a record\n", 19) != 19 || ::fdatasync(fd) != 0) {
        std::perror("append");
        std::exit(1);
    }
    ::close(fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cli_bench TOLBEK_DRAW [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
    // A store of its own, which grows as a user's does.
    const auto data =
        std::filesystem::temp_directory_path() / ("cli_bench_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string draw = std::string("'") + argv[1] + "'";
    const std::vector<std::pair<const char*, std::string>> commands{
        {"shuf -i 1-32736 -n 1000 | sort -n", "shuf -i 1-32736 -n 1000 | sort -n >/dev/null"},
        {"tolbek-draw --no-record 32736 1000", draw + " --no-record 32736 1000 >/dev/null"},
        {"tolbek-draw 32736 1000 (recorded)", draw + " 32736 1000 >/dev/null"},
    };
    std::filesystem::create_directories(data / "tolbek");
    std::vector<std::vector<double>> times(commands.size());
    std::vector<double> appends;
    const auto measure = [&](int count, std::vector<double>& recorded) {
        for (int round = 0; round < count + 3; ++round) {
            for (std::size_t i = 0; i < commands.size(); ++i) {
                const double seconds = Seconds(commands[i].second);
                if (round < 3) continue;  // the first rounds warm the caches
                if (i + 1 == commands.size()) {
                    recorded.push_back(seconds);
                } else {
                    times[i].push_back(seconds);
                }
            }
            const double append = SyncedAppendSeconds(data / "tolbek" / "append-floor");
            if (round >= 3) appends.push_back(append);
        }
    };
    std::vector<double> recordedNew;
    measure(rounds, recordedNew);
    for (int i = 0; i < 1000; ++i) Seconds(draw + " 100 3 >/dev/null");
    std::vector<double> recordedGrown;
    measure(rounds, recordedGrown);
    std::filesystem::remove_all(data);

    const double shell = Median(times[0]);
    const double unrecorded = Median(times[1]);
    const double recorded = Median(recordedNew);
    const double append = Median(appends);
    std::printf("%-40s median %7.2f ms\n", commands[0].first, shell * 1e3);
    std::printf("%-40s median %7.2f ms\n", commands[1].first, unrecorded * 1e3);
    std::printf("%-40s median %7.2f ms\n", commands[2].first, recorded * 1e3);
    std::printf("%-40s median %7.2f ms\n", "  the same, past a thousand records",
                Median(recordedGrown) * 1e3);
    std::printf("%-40s median %7.3f ms\n", "one fdatasync'd append", append * 1e3);
    std::printf("%s / %s = %.2f\n", commands[1].first, commands[0].first, unrecorded / shell);
    std::printf("%s / %s = %.2f\n", commands[2].first, commands[0].first, recorded / shell);
    std::printf("recorded / unrecorded draw = %.2f\n", recorded / unrecorded);
    std::printf("(recorded - unrecorded draw) / one fdatasync'd append = %.2f\n",
                (recorded - unrecorded) / append);
    std::printf("recorded draw past a thousand records / in a new store = %.2f\n",
                Median(recordedGrown) / recorded);
}
