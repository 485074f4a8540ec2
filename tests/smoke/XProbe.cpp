// A small X client for the Standalone smoke test: reads one pixel of a window, or asks a window
// to close as a window manager's close button would (WM_DELETE_WINDOW), which xdotool cannot.
//
//   zumbelo-xprobe atoms                     defines the atoms a window manager would define
//   zumbelo-xprobe pixel <window> <x> <y>    prints the colour as RRGGBB
//   zumbelo-xprobe close <window>
//
// JUCE looks the window-manager atoms up without creating them, so on a bare X server, with no
// window manager, run "atoms" before the app starts, or it will not understand "close".

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: zumbelo-xprobe atoms | pixel <window> <x> <y> | close <window>\n");
    return 2;
}

int defineAtoms (Display* display)
{
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
        XInternAtom (display, name, False);

    XSync (display, False);
    return 0;
}

int printPixel (Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 1;

    std::printf ("%06lx\n", XGetPixel (image, 0, 0) & 0xffffffUL);
    XDestroyImage (image);
    return 0;
}

int askToClose (Display* display, Window window)
{
    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "zumbelo-xprobe: cannot open the display\n");
        return 1;
    }

    const auto window = argc > 2 ? (Window) std::strtoul (argv[2], nullptr, 0) : 0;
    int result = 2;

    if (std::strcmp (argv[1], "atoms") == 0 && argc == 2)
        result = defineAtoms (display);
    else if (std::strcmp (argv[1], "pixel") == 0 && argc == 5)
        result = printPixel (display, window, std::atoi (argv[3]), std::atoi (argv[4]));
    else if (std::strcmp (argv[1], "close") == 0 && argc == 3)
        result = askToClose (display, window);
    else
        usage();

    XCloseDisplay (display);
    return result;
}
