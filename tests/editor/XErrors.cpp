// JUCE installs its forgiving X error handler only inside a JUCE application; a test program
// that puts a window on the screen needs its own, or Xlib's default one ends the process on the
// first harmless error (such as a window-manager property that a bare X server does not know).

#include "XErrors.h"

#include <X11/Xlib.h>

namespace
{
int ignoreError (Display*, XErrorEvent*) { return 0; }
}

void ignoreXErrorsInThisProcess()
{
    XSetErrorHandler (ignoreError);
}
