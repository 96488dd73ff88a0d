// tolbek-draw as a whole process beside the shell's own tools for the same job, in interleaved
// rounds so that the machine's load falls on both alike; prints medians and their ratios.
//   cli_bench TOLBEK_DRAW [ROUNDS]

#include <spawn.h>
#include <sys/wait.h>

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
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < rounds + 3; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const double seconds = Seconds(commands[i].second);
            if (round >= 3) times[i].push_back(seconds);  // the first rounds warm the caches
        }
    }
    std::filesystem::remove_all(data);
    const double baseline = Median(times[0]);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::printf("%-40s median %7.2f ms\n", commands[i].first, Median(times[i]) * 1e3);
    }
    for (std::size_t i = 1; i < commands.size(); ++i) {
        std::printf("%s / %s = %.2f\n", commands[i].first, commands[0].first,
                    Median(times[i]) / baseline);
    }
}
