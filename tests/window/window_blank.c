/* Tells whether an X11 window is still blank, one colour all over, as a window
 * is before its program draws its first frame. Reads the window's pixels in
 * one request, so a look takes a few milliseconds even for a large window,
 * and the moment the window was found blank is known to within them.
 *
 *   window_blank <window id>
 *
 * Exits 0 when the window is one colour, 1 when it shows more than one, and 2
 * when it cannot be read (not on the screen yet, or gone).
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int failed = 0;
static int NoteError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    failed = 1;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: window_blank <window id>\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_blank: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(NoteError);
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || failed ||
        attributes.map_state != IsViewable) {
        XCloseDisplay(display);
        return 2;
    }
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                              (unsigned)attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || failed) {
        if (image) XDestroyImage(image);
        XCloseDisplay(display);
        return 2;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    int blank = 1;
    for (int y = 0; y < image->height && blank; y++)
        for (int x = 0; x < image->width; x++)
            if (XGetPixel(image, x, y) != first) {
                blank = 0;
                break;
            }
    XDestroyImage(image);
    XCloseDisplay(display);
    return blank ? 0 : 1;
}
