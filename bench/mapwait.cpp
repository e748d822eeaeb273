// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A tiny X client that times a program's start: it listens for windows being mapped on the root
// window before it starts the program, so the moment of the map is taken from the server's own
// notice rather than from polling.
//
//   vexo-mapwait [--min-size PX] [--timeout S] --name TITLE --run PROGRAM [ARGS...]
//       Starts PROGRAM, prints "map_ms <ms from fork to the map> cpu_ms <CPU time the program
//       used until then, threads that ended before it included> pid <pid>" when a top-level
//       window titled TITLE (at least PX wide and high) is mapped, then ends the program (SIGTERM,
//       SIGKILL after 5 s) and waits for it.
//   vexo-mapwait [--min-size PX] [--timeout S] --name TITLE
//       Waits until such a window is mapped (or already is) and prints its id.
//
// Exit status: 0 done, 1 timed out, 2 the program ended first, 3 usage or display error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// CPU time of all the program's threads so far, those that have ended included, from the
// scheduler's nanosecond counts (the process's CPU-time clock): on a busy machine this says more
// about the start's own cost than the wall time does.
double cpuMs(pid_t pid)
{
    clockid_t clock {};
    timespec used {};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// Windows come and go while we look at them; a vanished one is simply not the one we want.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::string windowTitle(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(
            display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data && type == utf8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

bool isWanted(Display* display, Window window, const std::string& title, int minSize)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.width < minSize || attributes.height < minSize)
        return false;
    return windowTitle(display, window) == title;
}

// A window that is already on screen counts at once (wait mode only).
Window findMapped(Display* display, const std::string& title, int minSize)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes)
                && attributes.map_state == IsViewable
                && isWanted(display, children[i], title, minSize))
                found = children[i];
        }
        if (children)
            XFree(children);
    }
    return found;
}

void endChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int usage()
{
    std::fprintf(stderr,
        "usage: vexo-mapwait [--min-size PX] [--timeout S] --name TITLE [--run PROGRAM ARGS...]\n");
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    int minSize = 1;
    double timeoutMs = 30000;
    std::string title;
    char** program = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--min-size" && i + 1 < argc)
            minSize = std::atoi(argv[++i]);
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]) * 1000;
        else if (arg == "--name" && i + 1 < argc)
            title = argv[++i];
        else if (arg == "--run" && i + 1 < argc) {
            program = argv + i + 1;
            break;
        } else
            return usage();
    }
    if (title.empty())
        return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vexo-mapwait: cannot open the display\n");
        return 3;
    }
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    XSetErrorHandler(ignoreErrors);
    // Without a window manager every top-level map is reported to the root's substructure.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t child = 0;
    const double start = nowMs();
    if (program) {
        child = fork();
        if (child < 0) {
            std::perror("vexo-mapwait: fork");
            return 3;
        }
        if (child == 0) {
            // The program must not outlive the one who measures it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execvp(program[0], program);
            std::perror("vexo-mapwait: exec");
            _exit(127);
        }
    } else if (Window window = findMapped(display, title, minSize)) {
        std::printf("window 0x%lx\n", window);
        return 0;
    }

    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || !isWanted(display, event.xmap.window, title, minSize))
                continue;
            const double mapped = nowMs();
            if (!child) {
                std::printf("window 0x%lx\n", event.xmap.window);
                return 0;
            }
            std::printf("map_ms %.1f cpu_ms %.1f pid %d\n", mapped - start, cpuMs(child),
                static_cast<int>(child));
            std::fflush(stdout);
            endChild(child);
            return 0;
        }
        if (child && waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "vexo-mapwait: the program ended before its window was mapped\n");
            return 2;
        }
        const double left = start + timeoutMs - nowMs();
        if (left <= 0) {
            std::fprintf(stderr, "vexo-mapwait: no window \"%s\" mapped in time\n", title.c_str());
            if (child)
                endChild(child);
            return 1;
        }
        pollfd poller { fd, POLLIN, 0 };
        // Short waits, so that a program that dies early is noticed.
        poll(&poller, 1, left < 50 ? static_cast<int>(left) + 1 : 50);
    }
}
