#pragma once

#include "model/Pad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** One recording a pad plays, for the velocities in its range.

    Its frames sit between silent margins wide enough for the band-limited interpolator to read
    past either end, so that a voice never has to check where it reads. They are never written
    once the layer is made: its buffer may refer to frames the program itself carries, in
    read-only memory (see SampleLoading::fromStored).
*/
struct PadLayer
{
    static constexpr int margin = 64;   // frames of silence before and after the recording

    juce::AudioBuffer<float> audio;     // one or two channels, margin + numFrames + margin frames
    int numFrames = 0;
    double sampleRate = 44100.0;
    int lowestVelocity = 1, highestVelocity = 127;
    float gain = 1.0f;

    /** The first frame of the recording in a channel; a mono recording gives its one channel
        for both. */
    const float* frames (int channel) const noexcept
    {
        return audio.getReadPointer (std::min (channel, audio.getNumChannels() - 1), margin);
    }

    /** A layer of numChannels (at most two) for numFrames, with silent margins; the frames
        themselves are left for the caller to fill. */
    static PadLayer withLength (int numChannels, int numFrames, double sampleRate);
};

/** Maps memory's pages at once instead of one page fault at a time as it is first touched: a
    layer is megabytes, and on a virtual machine each fault costs microseconds. A fresh buffer is
    mapped for writing, frames the program carries for reading. Where the system cannot, nothing
    happens and the faults come as before. */
void mapPagesNow (juce::AudioBuffer<float>&);
void mapPagesNow (const void* data, size_t numBytes);

//==============================================================================
/** Everything a pad plays: its layers, and the pad's note and pitch, read as numbers.

    A pad has one sound at a time. Its note and pitch are the pad's own atomics, so changing
    either builds nothing: the next note reads them. Its volume and pan are its synthesiser's
    (PadMix). Built on the message thread, never changed
    afterwards, and released there too (see PadSynthesiser::replaceSound).

    Layers never change once made, so sounds share them: the next sound of the same pad, and
    other instances playing the same kit at the same rate (see SharedLayers).
*/
class PadSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PadSound>;
    using SharedLayer = std::shared_ptr<const PadLayer>;

    PadSound (std::vector<SharedLayer> layers, const std::atomic<int>& note, const std::atomic<int>& pitch);

    /** A sound holding layers of its own. */
    PadSound (std::vector<PadLayer> layers, const std::atomic<int>& note, const std::atomic<int>& pitch);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override   { return true; }

    /** The layer a velocity (1 to 127) plays, or nullptr when none covers it: the first that
        covers it. */
    const PadLayer* layerFor (int velocity) const noexcept;

    /** The layer a hit at velocity (1 to 127) plays, or nullptr when none covers it. Where
        several cover it, successive hits take them in the order given: in turn, or at random
        without repeating the last. Audio thread: the pad's voices share the turn. */
    const PadLayer* nextLayerFor (int velocity, LayerOrder) noexcept;

    /** Whether the sound was made with its pad's decay, so that voices play it whole; otherwise
        a voice shortens it as the pad's decay says. Set before the sound is installed. */
    void setDecayMadeIn (bool made) noexcept   { decayMadeIn = made; }
    bool isDecayMadeIn() const noexcept        { return decayMadeIn; }

    /** The pitch in semitones a note starting now plays at. */
    int currentPitch() const noexcept   { return pitch.load (std::memory_order_relaxed); }

    const std::vector<SharedLayer>& getLayers() const noexcept   { return layers; }

private:
    const std::vector<SharedLayer> layers;
    const std::atomic<int>& note;
    const std::atomic<int>& pitch;
    bool decayMadeIn = false;

    static bool covers (const PadLayer& layer, int velocity) noexcept
    {
        return velocity >= layer.lowestVelocity && velocity <= layer.highestVelocity && layer.numFrames > 0;
    }

    // The turn among equal layers, from the first at every load; the audio thread's alone.
    juce::uint32 turn = 0, randomState = 0x2545f491u;
    const PadLayer* lastPlayed = nullptr;
};
