#pragma once

#include <clap/events.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** The host's CLAP transport, as the processor's play head: where the piece of the block being
    rendered begins, the transport's position moved on by the samples before it. Audio thread. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    void set (const clap_event_transport_t* t, double rate) noexcept   { transport = t; sampleRate = rate; offset = 0; }
    void moveTo (uint32_t samplesIntoBlock) noexcept                     { offset = samplesIntoBlock; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const clap_event_transport_t* transport = nullptr;
    double sampleRate = 48000.0;
    uint32_t offset = 0;
};
