/*
 * Checks the plugin's parameters from the host's side and from the engine's. A table fixes what
 * the host sees, further tests cover the conversions between value and text, and the rest follow a
 * change from the parameter tree, or from an attached slider, into the atomic mirrors in
 * synth.parameters. The helpers take and return real values and convert to and from the 0 to 1
 * scale that JUCE's parameter calls use. Each test that needs a processor builds its own, so no
 * setting carries over from one test to another.
 */
#include "ZumbeloProcessor.h"
#include "editor/ParameterControls.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& parameter (ZumbeloProcessor& synth, const juce::String& id)
{
    auto* p = synth.treeState.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

// getText expects a value from 0 to 1, so the real one is converted first: 22000 for "high" goes
// in as 1. The limit of 1024 characters keeps the text from being cut.
juce::String textFor (ZumbeloProcessor& synth, const juce::String& id, float realValue)
{
    auto& p = parameter (synth, id);
    return p.getText (p.convertTo0to1 (realValue), 1024);
}

// The text comes back as a value from 0 to 1 and is then made real, so the result includes the
// range's limits and steps as well as the parsing.
float valueFor (ZumbeloProcessor& synth, const juce::String& id, const juce::String& text)
{
    auto& p = parameter (synth, id);
    return p.convertFrom0to1 (p.getValueForText (text));
}

// Uses the notifying call because the mirrors are fed by listeners. These run before the call
// returns, so a test can read the atomics straight afterwards.
void setReal (ZumbeloProcessor& synth, const juce::String& id, float realValue)
{
    auto& p = parameter (synth, id);
    p.setValueNotifyingHost (p.convertTo0to1 (realValue));
}

// One row of the host's view. Minimum, maximum and default are real values, not the 0 to 1 ones
// that JUCE reports.
struct Expected
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    bool discrete;
    const char* defaultText;
};

// The host's view, in host order.
const Expected expectedParameters[] {
    { "level",  "Master Vol",    0.0f,  1.5f,     0.75f,   false, "0.75" },
    { "pitch1", "Pitch 1",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch2", "Pitch 2",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch3", "Pitch 3",      -6.0f,  6.0f,     0.0f,    false, "0" },
    { "pitch4", "Pitch 4",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch5", "Pitch 5",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch6", "Pitch 6",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch7", "Pitch 7",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "pitch8", "Pitch 8",      -6.0f,  6.0f,     0.0f,    true,  "0" },
    { "high",   "HP Filter Amt", 50.0f, 22000.0f, 50.0f,   false, "50" },
    { "notch",  "LP Filter Amt", 10.0f, 10000.0f, 2000.0f, false, "2000" },
    { "reverb", "Reverb Amt",    0.0f,  0.3f,     0.15f,   false, "0.15" },
    { "ef3",    "T3Fx On",       0.0f,  1.0f,     0.0f,    true,  "off" },
    { "ef4",    "T4Fx On",       0.0f,  1.0f,     0.0f,    true,  "off" },
    { "ef5",    "T5Fx On",       0.0f,  1.0f,     0.0f,    true,  "off" },
    { "ef6",    "T6Fx On",       0.0f,  1.0f,     0.0f,    true,  "off" },
    { "hpf",    "HPF On",        0.0f,  1.0f,     0.0f,    true,  "off" },
    { "lpf",    "LPF On",        0.0f,  1.0f,     0.0f,    true,  "off" },
    { "rev",    "Rev On",        0.0f,  1.0f,     0.0f,    true,  "off" },
    { "vol1",   "vol 1",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol2",   "vol 2",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol3",   "vol 3",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol4",   "vol 4",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol5",   "vol 5",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol6",   "vol 6",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol7",   "vol 7",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "vol8",   "vol 8",         0.0f,  1.0f,     0.8f,    false, "0.8" },
    { "pan1",   "Pan 1",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan2",   "Pan 2",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan3",   "Pan 3",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan4",   "Pan 4",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan5",   "Pan 5",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan6",   "Pan 6",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan7",   "Pan 7",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pan8",   "Pan 8",        -1.0f,  1.0f,     0.0f,    false, "C" },
    { "pattern", "Pattern",      1.0f,  16.0f,    1.0f,    true,  "1" },
    { "seq",    "Sequencer",     0.0f,  1.0f,     0.0f,    true,  "off" },
    { "decay1", "Decay 1",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay2", "Decay 2",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay3", "Decay 3",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay4", "Decay 4",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay5", "Decay 5",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay6", "Decay 6",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay7", "Decay 7",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "decay8", "Decay 8",      0.0f,  200.0f,   100.0f,  false, "100 %" },
    { "tone1",  "Tone 1",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone2",  "Tone 2",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone3",  "Tone 3",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone4",  "Tone 4",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone5",  "Tone 5",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone6",  "Tone 6",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone7",  "Tone 7",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "tone8",  "Tone 8",      -100.0f, 100.0f,  0.0f,    false, "0" },
    { "vsens1", "Vel Sens 1",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens2", "Vel Sens 2",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens3", "Vel Sens 3",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens4", "Vel Sens 4",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens5", "Vel Sens 5",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens6", "Vel Sens 6",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens7", "Vel Sens 7",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "vsens8", "Vel Sens 8",   0.0f,  100.0f,   100.0f,  false, "100 %" },
    { "chain",  "Chain",         0.0f,  1.0f,     0.0f,    true,  "off" },
};
}

// Row i is compared with host parameter i, so a parameter that is added, removed or moved needs
// the same change in the table.
TEST (Parameters, HostSeesTheTableInOrder)
{
    ZumbeloProcessor synth;
    const auto& params = synth.getParameters();
    // Has to stop the test on a mismatch, since the loop below uses the parameter count to index
    // the table.
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), e.name);
        // The label stays empty even for percentages: the unit is part of the text, as in "100 %".
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, e.minimum);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, e.maximum);
        // JUCE gives the default on the 0 to 1 scale. Floats near 2000 lie about 0.0001 apart, so
        // for "notch" this tolerance demands an exact round trip.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1.0e-6f);
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), e.defaultValue, 1.0e-6f);
        EXPECT_EQ (p->isDiscrete(), e.discrete);
        // Holds for the on/off parameters too: they appear to the host as discrete ones from 0 to
        // 1, not as booleans.
        EXPECT_FALSE (p->isBoolean());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText);
    }
}

TEST (Parameters, StepsOfTheRanges)
{
    ZumbeloProcessor synth;

    // A step of 0 leaves the range continuous. "pitch3" has the step of 1 here although its row in
    // the table is not discrete, so the two properties must be checked separately.
    const std::pair<const char*, float> steps[] {
        { "level", 0.0f }, { "pitch3", 1.0f }, { "high", 0.0f }, { "notch", 0.0f }, { "reverb", 0.0f },
        { "ef3", 1.0f }, { "rev", 1.0f }, { "vol8", 0.01f },
    };

    for (const auto& [id, step] : steps)
        EXPECT_FLOAT_EQ (parameter (synth, id).getNormalisableRange().interval, step) << id;
}

TEST (Parameters, ValueToText)
{
    ZumbeloProcessor synth;

    const struct { const char* id; float value; const char* text; } cases[] {
        { "level",  0.75f,    "0.75" },
        { "level",  1.5f,     "1.5" },
        { "high",   22000.0f, "22000" },
        { "high",   1234.5f,  "1234.5" },
        { "vol1",   0.8f,     "0.8" },
        { "vol5",   0.37f,    "0.37" },
        { "pitch1", -6.0f,    "-6" },
        { "pitch1", 6.0f,     "6" },
        { "pitch3", -2.0f,    "-2" },
        { "hpf",    1.0f,     "on" },
        { "ef6",    0.0f,     "off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textFor (synth, c.id, c.value), c.text) << c.id << " at " << c.value;

    using Kind = PluginParameters::TextKind;
    // Called directly because the parameters' own ranges would snap such values to a step first.
    // Exactly 0.5 already counts as on, and integers are cut towards zero: -2.7 gives "-2" where
    // rounding would give "-3".
    EXPECT_EQ (PluginParameters::valueToText (Kind::onOff, 0.5f), "on");
    EXPECT_EQ (PluginParameters::valueToText (Kind::onOff, 0.49f), "off");
    EXPECT_EQ (PluginParameters::valueToText (Kind::integer, -2.7f), "-2");
    EXPECT_EQ (PluginParameters::valueToText (Kind::number, 0.123456789f), "0.123457");
}

TEST (Parameters, TextToValue)
{
    ZumbeloProcessor synth;

    // Only the exact text "on" switches on; other case, a leading space or "1" all mean off. For
    // numbers, leading spaces and a trailing unit are ignored, and text without a number reads as
    // 0. The result is then fitted to the range: "abc" becomes 0 and is raised to 50 for "high",
    // "40" is lowered to 6 for "pitch4", and "2.6" snaps to 3 for "pitch1".
    const struct { const char* id; const char* text; float value; } cases[] {
        { "hpf",    "on",     1.0f },
        { "hpf",    "On",     0.0f },
        { "hpf",    " on",    0.0f },
        { "hpf",    "yes",    0.0f },
        { "lpf",    "1",      0.0f },
        { "pitch1", "2.6",    3.0f },
        { "pitch2", "-6",     -6.0f },
        { "pitch4", "40",     6.0f },
        { "high",   "abc",    50.0f },
        { "high",   "50000",  22000.0f },
        { "high",   " 440Hz", 440.0f },
        { "notch",  "1e3",    1000.0f },
        { "vol3",   "0.5",    0.5f },
        { "vol3",   "-1",     0.0f },
        { "level",  "",       0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (valueFor (synth, c.id, c.text), c.value, 1.0e-3f) << c.id << " from \"" << c.text << "\"";
}

TEST (Parameters, MirrorsFollowTheTree)
{
    ZumbeloProcessor synth;
    auto& p = synth.parameters;

    // Ids count from 1 and the mirrors from 0, so "pitch2" lands in pit[1]. The effect switches
    // begin at "ef3", which makes "ef4" eff[1].
    setReal (synth, "pitch2", -3.0f);
    setReal (synth, "pitch8", 6.0f);
    setReal (synth, "vol5", 0.37f);
    setReal (synth, "ef4", 1.0f);
    setReal (synth, "reverb", 0.3f);
    setReal (synth, "level", 1.2f);
    setReal (synth, "high", 800.0f);
    setReal (synth, "notch", 3000.0f);
    setReal (synth, "hpf", 1.0f);
    setReal (synth, "lpf", 1.0f);
    setReal (synth, "rev", 1.0f);

    EXPECT_EQ (p.pit[1].load(), -3);
    EXPECT_EQ (p.pit[7].load(), 6);
    // Pad 1 was not touched. Checking it, like vol[3] and eff[0] below, catches a listener wired
    // to a neighbouring element.
    EXPECT_EQ (p.pit[0].load(), 0);
    EXPECT_NEAR (p.vol[4].load(), 0.37f, 1.0e-6f);
    EXPECT_NEAR (p.vol[3].load(), 0.8f, 1.0e-6f);
    EXPECT_TRUE (p.eff[1].load());
    EXPECT_FALSE (p.eff[0].load());
    // Easy to mix up: the mirror rev holds the amount from "reverb", while the switch with the id
    // "rev" goes to isRev. In the same way "lpf" goes to isNo.
    EXPECT_NEAR (p.rev.load(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (p.level.load(), 1.2f, 1.0e-3f);
    EXPECT_NEAR (p.high.load(), 800.0f, 0.05f);
    EXPECT_NEAR (p.notch.load(), 3000.0f, 0.05f);
    EXPECT_TRUE (p.isHi.load());
    EXPECT_TRUE (p.isNo.load());
    EXPECT_TRUE (p.isRev.load());

    setReal (synth, "ef4", 0.0f);
    EXPECT_FALSE (p.eff[1].load());
}

TEST (Parameters, MirrorsStartAtTheDefaults)
{
    ZumbeloProcessor synth;
    const auto& p = synth.parameters;

    // Nothing has been set yet, so the mirrors must already hold the defaults once the processor
    // is built, without waiting for a first change.
    for (size_t k = 0; k < PluginParameters::numPads; ++k)
    {
        EXPECT_EQ (p.pit[k].load(), 0);
        EXPECT_FLOAT_EQ (p.vol[k].load(), 0.8f);
    }

    for (const auto& e : p.eff)
        EXPECT_FALSE (e.load());

    EXPECT_FLOAT_EQ (p.level.load(), 0.75f);
    EXPECT_FLOAT_EQ (p.high.load(), 50.0f);
    EXPECT_FLOAT_EQ (p.notch.load(), 2000.0f);
    EXPECT_FLOAT_EQ (p.rev.load(), 0.15f);
    EXPECT_FALSE (p.isHi.load() || p.isNo.load() || p.isRev.load());
}

TEST (Parameters, ListenersConvertTheirValues)
{
    std::atomic<int> integer { 0 };
    std::atomic<bool> flag { false };
    std::atomic<float> number { 0.0f };

    // The listener is a temporary that writes through to the caller's atomic. It truncates towards
    // zero, so -2.9 becomes -2, as valueToText does for integers.
    PluginParameters::IntegerListener (integer).parameterChanged ({}, -2.9f);
    EXPECT_EQ (integer.load(), -2);

    // The same threshold as the on/off text, so the displayed state and the flag agree at 0.5.
    PluginParameters::BoolListener (flag).parameterChanged ({}, 0.5f);
    EXPECT_TRUE (flag.load());
    PluginParameters::BoolListener (flag).parameterChanged ({}, 0.49f);
    EXPECT_FALSE (flag.load());

    PluginParameters::FloatListener (number).parameterChanged ({}, 0.25f);
    EXPECT_FLOAT_EQ (number.load(), 0.25f);
}

TEST (Parameters, DetachingControlsIsSafeWithoutAndAfterAttachments)
{
    ZumbeloProcessor synth;
    ParameterControls p (synth.parameters);

    p.detachAll();
    p.detachAll();
    EXPECT_EQ (p.numAttachments(), 0);

    // Declared after p, the controls are destroyed before it. An attachment still held by p at
    // that point would refer to a control that is gone, so detachAll has to run before the test
    // ends.
    juce::Slider slider;
    juce::ToggleButton button;
    p.attach (PluginParameters::Param::level, slider);
    p.attach (PluginParameters::Param::hpf, button);
    EXPECT_EQ (p.numAttachments(), 2);

    // The synchronous notification runs the slider's listeners inside setValue, so the mirror can
    // be read on the next line without a message loop.
    slider.setValue (1.2, juce::sendNotificationSync);
    EXPECT_NEAR (synth.parameters.level.load(), 1.2f, 1.0e-3f);

    p.detachAll();
    EXPECT_EQ (p.numAttachments(), 0);

    // The slider now moves alone: the mirror must keep the 1.2 set while it was attached.
    slider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (synth.parameters.level.load(), 1.2f, 1.0e-3f);
}
