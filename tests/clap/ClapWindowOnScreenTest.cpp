// The CLAP edition's window inside a host's X11 window, on a real (virtual) X server: it appears
// there at the host's size and scale, and goes when the host destroys it.

#include "ClapHost.h"

#include <gtest/gtest.h>

#include <clap/ext/gui.h>

#include <X11/Xlib.h>

namespace
{
int errors = 0;

/** A host's own handler of X errors (without one, Xlib ends the process at the first). */
int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}

/** The atoms a desktop's window manager has made by the time a host opens a plug-in's window;
    a bare virtual server has none of them. */
void makeWindowManagerAtoms (Display* display)
{
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
        XInternAtom (display, name, False);
}

/** The children of an X window, with their sizes. */
std::vector<std::pair<unsigned, unsigned>> childSizes (Display* display, Window parent)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<std::pair<unsigned, unsigned>> sizes;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return sizes;

    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, children[i], &attributes);
        sizes.emplace_back ((unsigned) attributes.width, (unsigned) attributes.height);
    }

    XFree (children);
    return sizes;
}
} // namespace

TEST (ClapOnScreen, TheWindowShowsInTheHostsWindowAtItsSizeAndScale)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X server";

    XSetErrorHandler (countError);
    makeWindowManagerAtoms (display);
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 2200, 600, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    {
        zumbelo::ClapInstance clap (juce::File (ZUMBELO_CLAP));
        ASSERT_TRUE (clap.isValid()) << clap.error();
        const auto* gui = clap.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_TRUE (gui->create (clap.plugin, CLAP_WINDOW_API_X11, false));

        clap_window_t window { CLAP_WINDOW_API_X11, {} };
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (clap.plugin, &window));
        ASSERT_TRUE (gui->show (clap.plugin));

        const auto shownAs = [&] (std::pair<unsigned, unsigned> wanted)
        {
            for (int i = 0; i < 200 && childSizes (display, parent) != std::vector { wanted }; ++i)
                clap.runMainLoop (5);

            return childSizes (display, parent);
        };

        EXPECT_EQ (shownAs ({ 997u, 159u }), (std::vector<std::pair<unsigned, unsigned>> { { 997u, 159u } }));
        EXPECT_FALSE (clap.descriptors.empty()) << "the X connection is watched too";

        ASSERT_TRUE (gui->set_scale (clap.plugin, 2.0));
        EXPECT_EQ (shownAs ({ 1994u, 318u }), (std::vector<std::pair<unsigned, unsigned>> { { 1994u, 318u } }));

        gui->destroy (clap.plugin);
        EXPECT_TRUE (shownAs ({ 0u, 0u }).empty()) << "the window is gone with destroy";
    }

    XSync (display, False);
    EXPECT_EQ (errors, 0) << "X errors";

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
