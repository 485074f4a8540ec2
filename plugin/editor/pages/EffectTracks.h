#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"

/** The effect tracks' switches under their caption, shown with the FILTER and REVERB pages: each
    sends its track (pads 2 to 5) through the filters and the reverb. */
class EffectTracks : public PanelPage
{
public:
    explicit EffectTracks (ParameterControls&);

    void resized() override;

    juce::Label tracksLabel;
    std::array<juce::TextButton, 4> fxButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTracks)
};
