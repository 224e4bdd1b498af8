/* Times a program from its start to the moment its main window is mapped on the X display.
 *   startup_probe TIMEOUT_MS TITLE COMMAND [ARG...]
 * Prints the milliseconds, then ends the program (its whole process group). The same probe times every
 * program, so what it adds is the same for each and cancels out of their ratio. Exits 1 when no window
 * of that title appears in time. */

/* NOLINTNEXTLINE(bugprone-reserved-identifier): the feature-test macro that declares clock_gettime */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Wine sets the UTF-8 name (_NET_WM_NAME) and the legacy one; either may come first. */
static int has_title(Display* display, Window window, const char* title) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    int match = 0;
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        match = strcmp((const char*)data, title) == 0;
        XFree(data);
    }
    if (!match) {
        char* name = NULL;
        if (XFetchName(display, window, &name) && name) {
            match = strcmp(name, title) == 0;
            XFree(name);
        }
    }
    return match;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: startup_probe TIMEOUT_MS TITLE COMMAND [ARG...]\n");
        return 2;
    }
    const double timeout = atof(argv[1]);
    const char* title = argv[2];
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "startup_probe: no display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    setpgid(child, child);

    int fd = ConnectionNumber(display);
    double shown = -1;
    while (shown < 0 && now_ms() - start < timeout) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            Window window = 0;
            if (event.type == MapNotify) {
                window = event.xmap.window;
                /* A name set after mapping arrives as a property change. */
                XSelectInput(display, window, PropertyChangeMask);
            } else if (event.type == PropertyNotify) {
                window = event.xproperty.window;
            }
            if (window && has_title(display, window, title)) {
                shown = now_ms() - start;
                break;
            }
        }
        if (shown >= 0) break;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval wait = {0, 2000};
        select(fd + 1, &fds, NULL, NULL, &wait);
    }
    kill(-child, SIGKILL);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    if (shown < 0) {
        fprintf(stderr, "startup_probe: no window \"%s\" within %.0f ms\n", title, timeout);
        return 1;
    }
    printf("%.1f\n", shown);
    return 0;
}
