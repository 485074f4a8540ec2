// What the plug-in's format wrappers ask for. Each edition's plug-in target compiles this file
// itself, ZUMBELO_MULTI_OUTPUT saying which edition it is; everything else is shared.

#include "ZumbeloProcessor.h"

#ifndef ZUMBELO_MULTI_OUTPUT
 #define ZUMBELO_MULTI_OUTPUT 0
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZumbeloProcessor (ZUMBELO_MULTI_OUTPUT ? ZumbeloProcessor::Edition::multiOutput : ZumbeloProcessor::Edition::stereo);
}
