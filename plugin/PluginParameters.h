#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's automatable parameters: the original 27, then the eight pans, the sequencer's
    two, the pads' shaping (decay, tone and velocity response, eight each) and the chain's switch,
    appended so that every parameter keeps the index hosts and saved projects know it by.

    Each parameter is mirrored into a plain atomic value that the audio engine reads without
    touching the parameter tree; a small listener per parameter keeps its mirror current. The
    window binds its controls to the parameters itself (editor/ParameterControls).
*/
class PluginParameters
{
public:
    static constexpr int numParameters = 62;
    static constexpr int numPads = 8;
    static constexpr int numTracks = 4;

    /** Host order of the parameters: the index a host sees. */
    struct Param
    {
        enum : int
        {
            level  = 0,
            pitch1 = 1,
            high   = pitch1 + numPads,
            notch,
            reverb,
            ef3,
            hpf    = ef3 + numTracks,
            lpf,
            rev,
            vol1,
            pan1   = vol1 + numPads,
            pattern = pan1 + numPads,
            seq,
            decay1,
            tone1  = decay1 + numPads,
            vsens1 = tone1 + numPads,
            chain  = vsens1 + numPads
        };

        static constexpr int pitch (int padIndex)  { return pitch1 + padIndex; }
        static constexpr int vol (int padIndex)    { return vol1 + padIndex; }
        static constexpr int ef (int trackIndex)   { return ef3 + trackIndex; }
        static constexpr int pan (int padIndex)    { return pan1 + padIndex; }
        static constexpr int decay (int padIndex)  { return decay1 + padIndex; }
        static constexpr int tone (int padIndex)   { return tone1 + padIndex; }
        static constexpr int vsens (int padIndex)  { return vsens1 + padIndex; }

        /** Whether a parameter shapes a pad's sound. */
        static constexpr bool isShaping (int index) { return index >= decay1 && index < vsens1 + numPads; }

        /** Whether a project saves a parameter only away from its default: the pads' shaping
            and the chain's switch, which came after projects that never saved them. */
        static constexpr bool isSavedOnlyWhenChanged (int index) { return isShaping (index) || index == chain; }
    };

    enum class TextKind { number, integer, onOff, pan, percent, tone };

    struct Description
    {
        const char* id;
        const char* name;
        float minimum, maximum;
        float step;             // 0 for a continuous parameter
        float defaultValue;
        bool discrete;
        TextKind text;
    };

    /** Every parameter, in host order. */
    static const std::array<Description, numParameters> descriptions;

    /** The parameter identifiers of the table, as strings. */
    static const juce::String& idOf (int index);

    static juce::String valueToText (TextKind, float value);
    static float textToValue (TextKind, const juce::String& text);
    static juce::String panText (float value);
    static juce::String toneText (float value);

    explicit PluginParameters (juce::AudioProcessorValueTreeState& state);

    /** Creates the parameters in the tree and registers their listeners. Call once. */
    void createAllParameters();

    //==============================================================================
    // Mirrors, read by the audio thread; written by the listeners and by the editor.
    std::array<std::atomic<int>, numPads> pit;      // pad transposition in semitones
    std::array<std::atomic<float>, numPads> vol;    // pad volume, scales the note velocity
    std::atomic<bool> isHi { false }, isNo { false }, isRev { false };
    std::atomic<float> level { 0.0f }, high { 0.0f }, notch { 0.0f }, rev { 0.0f };
    std::array<std::atomic<bool>, numTracks> eff;   // effect track of pads 2 to 5 switched on
    std::array<std::atomic<float>, numPads> pan;    // pad balance, -1 (left) to 1 (right)
    std::atomic<int> pattern { 1 };                 // the pattern the sequencer plays, 1 to numPatterns
    std::atomic<bool> isSeq { false };              // the sequencer switched on
    std::atomic<bool> isChain { false };            // the sequencer plays the chain, not the pattern chosen
    std::array<std::atomic<float>, numPads> decay;  // pad decay, 1 the sound as it is, 0 to 2
    std::array<std::atomic<float>, numPads> tone;   // pad tone, -1 (darkest) to 1 (brightest)
    std::array<std::atomic<float>, numPads> vsens;  // pad velocity response, 0 (none) to 1 (full)

    /** Sets a parameter's mirror as its listener would, ahead of the parameter itself: a
        control the window moves is heard by the audio thread at once. */
    void setMirror (int index, float value);

    juce::AudioProcessorValueTreeState& treeState;

    //==============================================================================
    class FloatListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit FloatListener (std::atomic<float>& t, float s = 1.0f) : target (t), scale (s) {}
        void parameterChanged (const juce::String&, float newValue) override;

    private:
        std::atomic<float>& target;
        float scale;
    };

    class IntegerListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit IntegerListener (std::atomic<int>& t) : target (t) {}
        void parameterChanged (const juce::String&, float newValue) override;

    private:
        std::atomic<int>& target;
    };

    class BoolListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit BoolListener (std::atomic<bool>& t) : target (t) {}
        void parameterChanged (const juce::String&, float newValue) override;

    private:
        std::atomic<bool>& target;
    };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::Listener> makeListener (int index);

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::Listener>, numParameters> listeners;

    JUCE_DECLARE_NON_COPYABLE (PluginParameters)
};
