// Time from starting a program to its first painted window, for the tool beside a bare Qt
// window measured in the same run. Needs an X server (startup_bench.sh starts one): a window
// counts as painted once a mapped top-level window of the process shows the input window's
// pale blue.
//   startup_bench ROUNDS PROGRAM BASELINE

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "bench/median.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned long kPaleBlue = 0xC0C0FF;

long PidOf(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return pid;
}

bool ShowsPaleBlue(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; y += 4) {
        for (int x = 0; x < attributes.width && !found; x += 4) {
            found = (XGetPixel(image, x, y) & 0xFFFFFF) == kPaleBlue;
        }
    }
    XDestroyImage(image);
    return found;
}

bool PaintedWindowOf(Display* display, pid_t pid) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return false;
    }
    bool painted = false;
    for (unsigned i = 0; i < count && !painted; ++i) {
        painted = PidOf(display, children[i]) == pid && ShowsPaleBlue(display, children[i]);
    }
    if (children != nullptr) XFree(children);
    return painted;
}

// Seconds from spawning the program to its first painted window.
double TimeToPaint(Display* display, const char* program) {
    char* arguments[] = {const_cast<char*>(program), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        std::exit(1);
    }
    while (!PaintedWindowOf(display, pid)) {
        if (Clock::now() - start > std::chrono::seconds(20)) {
            std::fprintf(stderr, "%s showed no painted window\n", program);
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: startup_bench ROUNDS PROGRAM BASELINE [WHERE]\n");
        return 2;
    }
    const std::string where = argc == 5 ? std::string(", ") + argv[4] : std::string();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    std::vector<double> program;
    std::vector<double> baseline;
    for (int round = 0; round < rounds; ++round) {  // interleaved, so drift hits both alike
        program.push_back(TimeToPaint(display, argv[2]));
        baseline.push_back(TimeToPaint(display, argv[3]));
    }
    std::printf(
        "start to first painted window%s, median of %d: tool %.1f ms, bare Qt window %.1f ms\n",
        where.c_str(), rounds, Median(program) * 1e3, Median(baseline) * 1e3);
    std::printf("tool / bare Qt window%s = %.2f\n", where.c_str(),
                Median(program) / Median(baseline));
    XCloseDisplay(display);
}
