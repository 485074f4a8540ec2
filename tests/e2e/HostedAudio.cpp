/*
 * Loads plug-in bundles, renders notes through them at one fixed sample rate and block size, and
 * reduces the resulting audio to single numbers that tests can compare. A typical test calls load,
 * then play, which turns the notes into a timed MIDI sequence and renders it offline, and passes
 * the buffer to a measurement. The measurements keep no state and read the buffer without changing
 * it. Several of them start from onsetAfter or peak, so a change to either shifts their results
 * too.
 */
#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <cmath>

// Must come before the include: it limits JUCE's header to the VST3 SDK declarations, so the SDK's
// sources are not compiled into this file as well.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace e2e
{

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Bundle.
void PrintTo (const Bundle& bundle, std::ostream* os)
{
    *os << nameOf (bundle);
}

std::string nameOf (const Bundle& bundle)
{
    return zumbelo::formatName (bundle.format).toStdString();
}

zumbelo::PluginHost& host()
{
    // Built on the first call, so a first call from a running test finds the JUCE runtime that
    // main has set up.
    static zumbelo::PluginHost theHost;
    return theHost;
}

std::unique_ptr<juce::AudioPluginInstance> load (const Bundle& bundle)
{
    juce::String error;
    auto instance = host().load (bundle.format, juce::File (bundle.path), sampleRate, blockSize, error);
    // ASSERT cannot be used in a function that returns a value. The failure is recorded, but a
    // null instance still goes back, so callers check it before use.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::StringArray programNames (juce::AudioPluginInstance& instance)
{
    // JUCE calls the visitor's method for the format it hosts. For anything but VST3 the flag
    // stays false and the names come from the plug-in's ordinary programs below.
    struct ProgramLists : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            isVst3 = true;
            Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (client.getIComponentPtr());

            // The flag is already set here, so a VST3 plug-in without unit information yields an
            // empty list and no fallback.
            if (units == nullptr)
                return;

            for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};

                if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    Steinberg::Vst::String128 name {};

                    if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                        names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }
        }

        bool isVst3 = false;
        juce::StringArray names;
    } lists;

    instance.getExtensions (lists);

    if (! lists.isVst3)
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            lists.names.add (instance.getProgramName (i));

    return lists.names;
}

//==============================================================================
juce::MidiMessageSequence sequenceOf (const std::vector<Note>& notes)
{
    juce::MidiMessageSequence sequence;

    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity), n.time);
        sequence.addEvent (juce::MidiMessage::noteOff (1, n.note), n.time + n.length);
    }

    // The sort is stable: with the same note at 0 and 0.1 s, the first note-off at 0.1 stays ahead
    // of the second note-on.
    sequence.sort();
    return sequence;
}

juce::AudioBuffer<float> play (juce::AudioProcessor& plugin, const std::vector<Note>& notes, double seconds)
{
    return zumbelo::renderToBuffer (plugin, sequenceOf (notes), sampleRate, blockSize,
                                    (juce::int64) std::ceil (seconds * sampleRate));
}

void settle (juce::AudioProcessor& plugin)
{
    play (plugin, {}, 8.0 * blockSize / sampleRate);
}

//==============================================================================
float peak (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
    float largest = 0.0f;

    // Covers the part both buffers share, so a shape mismatch is reported above without reading
    // past either end.
    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

double zeroCrossingRate (const juce::AudioBuffer<float>& buffer)
{
    const auto* x = buffer.getReadPointer (0);
    const auto floor = peak (buffer, 0) * 0.01f;
    int crossings = 0, counted = 0;

    for (int i = 1; i < buffer.getNumSamples(); ++i)
    {
        // A pair is skipped when both samples are quiet; one quiet sample beside a loud one is
        // part of an ordinary crossing.
        if (std::abs (x[i]) < floor && std::abs (x[i - 1]) < floor)
            continue;

        ++counted;

        if ((x[i] < 0.0f) != (x[i - 1] < 0.0f))
            ++crossings;
    }

    // Divides by the counted samples, not the buffer's length: 100 crossings in 4800 counted
    // samples give 1000 per second, a 500 Hz tone.
    return counted > 0 ? crossings * sampleRate / counted : 0.0;
}

double timeToEightZeroCrossings (const juce::AudioBuffer<float>& buffer)
{
    const auto* x = buffer.getReadPointer (0);
    const auto start = (int) (onsetAfter (buffer, 0.0) * sampleRate);
    int crossings = 0;

    for (int i = juce::jmax (1, start + 1); i < buffer.getNumSamples(); ++i)
        if ((x[i] < 0.0f) != (x[i - 1] < 0.0f) && ++crossings == 8)
            return (i - start) / sampleRate;

    return 0.0;
}

double ringTime (const juce::AudioBuffer<float>& buffer)
{
    const auto* x = buffer.getReadPointer (0);
    const auto floor = peak (buffer, 0) * 0.001f;
    auto last = buffer.getNumSamples();

    // Searching from the end means that a quiet gap within the sound does not cut it short.
    while (--last > 0 && std::abs (x[last]) < floor)
        ;

    return juce::jmax (0.0, last / sampleRate - onsetAfter (buffer, 0.0));
}

double brightness (const juce::AudioBuffer<float>& buffer)
{
    double signal = 0.0, difference = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* x = buffer.getReadPointer (channel);

        for (int i = 1; i < buffer.getNumSamples(); ++i)
        {
            // Both sums start at sample 1 and so cover the same samples. Alternating +1 and -1
            // adds 1 to the signal and 4 to the difference, hence the factor 4 below.
            signal += (double) x[i] * x[i];
            difference += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        }
    }

    return signal > 0.0 ? difference / (4.0 * signal) : 0.0;
}

double energyShareAfter (const juce::AudioBuffer<float>& buffer, double seconds)
{
    const auto* x = buffer.getReadPointer (0);
    // A time past the end puts all the energy before the split, which gives a share of 0.
    const auto split = juce::jmin (buffer.getNumSamples(), (int) (seconds * sampleRate));
    double before = 0.0, after = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        (i < split ? before : after) += (double) x[i] * x[i];

    return before + after > 0.0 ? after / (before + after) : 0.0;
}

double onsetAfter (const juce::AudioBuffer<float>& buffer, double fromSeconds, float threshold)
{
    const auto* x = buffer.getReadPointer (0);

    // The result counts from the start of the buffer, not from fromSeconds: a search from 0.5 s
    // starts at index 24000 and returns at least 0.5.
    for (auto i = (int) (fromSeconds * sampleRate); i < buffer.getNumSamples(); ++i)
        if (std::abs (x[i]) > threshold)
            return i / sampleRate;

    return -1.0;
}

} // namespace e2e
