#pragma once

/** Makes Xlib errors non-fatal for this process, as JUCE does for its own applications. */
void ignoreXErrorsInThisProcess();
