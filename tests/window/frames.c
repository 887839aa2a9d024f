/* Waits until an X11 window has shown a number of new frames, as the X server's
 * Damage extension reports them: the game presents a whole frame every tick,
 * even when nothing in it changed, and each present damages the window.
 *
 *   frames <window id> <count> <seconds>
 *
 * Frames are counted from when this program has started watching: run it once
 * the input the frames answer has reached the server (xdotool has ended), and
 * the frames counted were all presented after the game could read that input.
 * A present may reach the server as several drawing requests; the ones that
 * arrive together, with no gap of a tick between them, count as one frame.
 *
 * Exits 0 after the frames, or when the window is destroyed or was already
 * gone (a game that ends answers by going); 1 when fewer frames came within
 * the seconds given, printing how many; 2 when the X server cannot be asked.
 * With FRAMES_LOG set, prints each damage report.
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int failed = 0;
static int NoteError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    failed = 1;
    return 0;
}

static long long NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: frames <window id> <count> <seconds>\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const int wanted = atoi(argv[2]);
    const long long deadline = NowMs() + (long long)(atof(argv[3]) * 1000);
    const int log = getenv("FRAMES_LOG") != NULL;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "frames: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(NoteError);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "frames: the X server has no Damage extension\n");
        return 2;
    }
    XSelectInput(display, window, StructureNotifyMask);
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    if (failed) { /* no such window: it has gone */
        XCloseDisplay(display);
        return 0;
    }
    /* Requests of one present come within a millisecond or two of each other on the server;
     * frames are a tick (16 ms) apart. */
    const Time sameFrameMs = 8;
    int seen = 0, gone = 0;
    Time last = 0;
    while (seen < wanted && !gone) {
        while (XPending(display) && seen < wanted && !gone) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify) {
                gone = 1;
            } else if (event.type == damageEvent + XDamageNotify) {
                const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
                if (seen == 0 || notify->timestamp - last > sameFrameMs) ++seen;
                last = notify->timestamp;
                if (log)
                    fprintf(stderr, "frames: %lu ms: %dx%d+%d+%d of %dx%d%s, frame %d\n",
                            (unsigned long)notify->timestamp, notify->area.width,
                            notify->area.height, notify->area.x, notify->area.y,
                            notify->geometry.width, notify->geometry.height,
                            notify->more ? " (more)" : "", seen);
            }
        }
        if (seen >= wanted || gone) break;
        const long long left = deadline - NowMs();
        if (left <= 0) break;
        struct pollfd watched = {ConnectionNumber(display), POLLIN, 0};
        poll(&watched, 1, (int)left);
    }
    XCloseDisplay(display); /* frees the damage object too */
    if (seen >= wanted || gone) return 0;
    printf("%d\n", seen);
    return 1;
}
