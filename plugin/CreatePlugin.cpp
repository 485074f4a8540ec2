// What the plug-in's format wrappers ask for. Each edition's plug-in target compiles this file
// itself, ZUMBELO_MULTI_OUTPUT saying which edition it is; everything else is shared.

#include "Main.h"

#ifndef ZUMBELO_MULTI_OUTPUT
 #define ZUMBELO_MULTI_OUTPUT 0
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MultiOutSynth (ZUMBELO_MULTI_OUTPUT ? MultiOutSynth::Edition::multiOutput : MultiOutSynth::Edition::stereo);
}
