/*
 * Defines the plug-in's parameter table and carries values from the parameter tree to the atomic
 * mirrors. The constructor makes a listener for each row and sets its mirror to the default;
 * createAllParameters then adds the parameters to the tree and registers those listeners, so that
 * a later change reaches its mirror through parameterChanged. setMirror takes the same way without
 * the tree. The text functions turn values into display text and back, as the row's text kind
 * asks. One index serves throughout: table row, Param constant and listener slot have to agree.
 */
#include "PluginParameters.h"

namespace
{
using Kind = PluginParameters::TextKind;
}

// A row's position is its parameter index, so the order must follow Param: "pan1" is row 27
// because vol1 is 19 and eight volumes precede it. Too few rows would still compile and leave null
// identifiers at the end, so numParameters has to change together with the table.
const std::array<PluginParameters::Description, PluginParameters::numParameters> PluginParameters::descriptions {{
    { "level",  "Master Vol",    0.0f,  1.5f,     0.0f,  0.75f,   false, Kind::number },
    { "pitch1", "Pitch 1",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch2", "Pitch 2",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch3", "Pitch 3",      -6.0f,  6.0f,     1.0f,  0.0f,    false, Kind::integer },
    { "pitch4", "Pitch 4",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch5", "Pitch 5",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch6", "Pitch 6",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch7", "Pitch 7",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "pitch8", "Pitch 8",      -6.0f,  6.0f,     1.0f,  0.0f,    true,  Kind::integer },
    { "high",   "HP Filter Amt", 50.0f, 22000.0f, 0.0f,  50.0f,   false, Kind::number },
    { "notch",  "LP Filter Amt", 10.0f, 10000.0f, 0.0f,  2000.0f, false, Kind::number },
    { "reverb", "Reverb Amt",    0.0f,  0.3f,     0.0f,  0.15f,   false, Kind::number },
    { "ef3",    "T3Fx On",       0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "ef4",    "T4Fx On",       0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "ef5",    "T5Fx On",       0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "ef6",    "T6Fx On",       0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "hpf",    "HPF On",        0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "lpf",    "LPF On",        0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "rev",    "Rev On",        0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "vol1",   "vol 1",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol2",   "vol 2",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol3",   "vol 3",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol4",   "vol 4",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol5",   "vol 5",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol6",   "vol 6",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol7",   "vol 7",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "vol8",   "vol 8",         0.0f,  1.0f,     0.01f, 0.8f,    false, Kind::number },
    { "pan1",   "Pan 1",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan2",   "Pan 2",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan3",   "Pan 3",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan4",   "Pan 4",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan5",   "Pan 5",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan6",   "Pan 6",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan7",   "Pan 7",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pan8",   "Pan 8",        -1.0f,  1.0f,     0.01f, 0.0f,    false, Kind::pan },
    { "pattern", "Pattern",      1.0f,  16.0f,    1.0f,  1.0f,    true,  Kind::integer },
    { "seq",    "Sequencer",     0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
    { "decay1", "Decay 1",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay2", "Decay 2",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay3", "Decay 3",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay4", "Decay 4",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay5", "Decay 5",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay6", "Decay 6",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay7", "Decay 7",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "decay8", "Decay 8",      0.0f,  200.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "tone1",  "Tone 1",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone2",  "Tone 2",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone3",  "Tone 3",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone4",  "Tone 4",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone5",  "Tone 5",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone6",  "Tone 6",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone7",  "Tone 7",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "tone8",  "Tone 8",      -100.0f, 100.0f,  1.0f,  0.0f,    false, Kind::tone },
    { "vsens1", "Vel Sens 1",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens2", "Vel Sens 2",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens3", "Vel Sens 3",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens4", "Vel Sens 4",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens5", "Vel Sens 5",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens6", "Vel Sens 6",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens7", "Vel Sens 7",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "vsens8", "Vel Sens 8",   0.0f,  100.0f,   1.0f,  100.0f,  false, Kind::percent },
    { "chain",  "Chain",        0.0f,  1.0f,     1.0f,  0.0f,    true,  Kind::onOff },
}};

// The strings are built once, on the first call, and live until the program ends, so the returned
// reference can be kept. The index is not checked and must be from 0 to numParameters - 1.
const juce::String& PluginParameters::idOf (int index)
{
    static const auto ids = []
    {
        std::array<juce::String, numParameters> strings;

        for (size_t i = 0; i < strings.size(); ++i)
            strings[i] = descriptions[i].id;

        return strings;
    }();

    return ids[(size_t) index];
}

juce::String PluginParameters::valueToText (TextKind kind, float value)
{
    switch (kind)
    {
        // The cast drops any fraction, which loses nothing for the integer rows, since their step
        // is 1.
        case TextKind::integer: return juce::String ((int) value);
        // The same threshold as in BoolListener, so the text and the mirror agree on what counts
        // as on.
        case TextKind::onOff:   return value >= 0.5f ? "on" : "off";
        case TextKind::pan:     return panText (value);
        case TextKind::percent: return juce::String (juce::roundToInt (value)) + " %";
        case TextKind::tone:    return toneText (value);
        // Plain numbers leave the switch for the general conversion below, which also gives the
        // function a return value for a kind outside the enum.
        case TextKind::number:  break;
    }

    return juce::String (value);
}

juce::String PluginParameters::panText (float value)
{
    // "L50", "C", "R30": the side and the percentage towards it.
    const auto percent = juce::roundToInt (std::abs (value) * 100.0f);

    // The rounded percentage is tested, not the value, so 0.004 reads "C" and not "R0". A value of
    // -0.5 gives 50 and so "L50".
    if (percent == 0)
        return "C";

    return (value < 0.0f ? "L" : "R") + juce::String (percent);
}

juce::String PluginParameters::toneText (float value)
{
    // "Dark 20", "0", "Bright 35": the direction and how far.
    const auto amount = juce::roundToInt (value);

    // Tested after rounding, so -0.4 reads "0" and not "Dark 0". Unlike pan, the value already
    // runs from -100 to 100 and needs no scaling.
    if (amount == 0)
        return "0";

    return (amount < 0 ? "Dark " : "Bright ") + juce::String (std::abs (amount));
}

float PluginParameters::textToValue (TextKind kind, const juce::String& text)
{
    // Only the exact text that valueToText writes for on gives 1; anything else gives 0.
    if (kind == TextKind::onOff)
        return text == "on" ? 1.0f : 0.0f;

    if (kind == TextKind::pan)
    {
        const auto trimmed = text.trim().toUpperCase();

        if (trimmed.startsWith ("L") || trimmed.startsWith ("R"))
        {
            const auto side = trimmed.startsWith ("L") ? -1.0f : 1.0f;
            // The letter gives the sign and the rest the percentage: "L30" becomes -0.3. The limit
            // holds "R150" at 1, and also stops a minus sign after the letter from switching
            // sides.
            return side * juce::jlimit (0.0f, 1.0f, trimmed.substring (1).getFloatValue() / 100.0f);
        }

        // Other pan text falls through to the plain number at the end, so "-0.5" is accepted as
        // the value itself.
        if (trimmed == "C")
            return 0.0f;
    }

    if (kind == TextKind::tone)
    {
        const auto trimmed = text.trim().toLowerCase();

        // The word alone decides the sign: "Dark 20" and "dark -20" both give -20. The number is
        // what follows the four letters, and its leading space is skipped.
        if (trimmed.startsWith ("dark"))
            return -std::abs (trimmed.substring (4).getFloatValue());

        if (trimmed.startsWith ("bright"))
            return std::abs (trimmed.substring (6).getFloatValue());
    }

    // Reading stops at the first character that is not part of a number, so "80 %" gives 80. Text
    // without a number gives 0, and no range is applied here.
    return text.getFloatValue();
}

//==============================================================================
void PluginParameters::FloatListener::parameterChanged (const juce::String&, float newValue)
{
    // The scale turns the parameter's units into the engine's: a decay of 150 with scale 0.01 is
    // stored as 1.5. Relaxed order is enough because each mirror is a value by itself and
    // announces no other data.
    target.store (newValue * scale, std::memory_order_relaxed);
}

void PluginParameters::IntegerListener::parameterChanged (const juce::String&, float newValue)
{
    target.store ((int) newValue, std::memory_order_relaxed);
}

void PluginParameters::BoolListener::parameterChanged (const juce::String&, float newValue)
{
    target.store (newValue >= 0.5f, std::memory_order_relaxed);
}

//==============================================================================
PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& state)
    : treeState (state)
{
    // The listeners hold references to this object's atomics, so the mirrors can be set before the
    // tree has any parameters. Setting them here matters because a listener hears of changes, not
    // of the value a parameter starts with: level goes from its initial 0 to 0.75.
    for (int i = 0; i < numParameters; ++i)
    {
        listeners[(size_t) i] = makeListener (i);
        setMirror (i, descriptions[(size_t) i].defaultValue);
    }
}

void PluginParameters::setMirror (int index, float value)
{
    // The value is in the parameter's own units, not 0 to 1, and passes through the listener so
    // that its scale applies: 50 for decay1 stores 0.5. The identifier can be empty because the
    // listeners ignore it.
    listeners[(size_t) index]->parameterChanged ({}, value);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::Listener> PluginParameters::makeListener (int index)
{
    // Turns a parameter index into a place within its group: pitch3 has index 3 and the group
    // starts at 1, giving pit[2].
    const auto pad = [index] (int first) { return (size_t) (index - first); };

    // Single parameters are taken out first, so the range tests below need only an upper bound.
    switch (index)
    {
        case Param::level:  return std::make_unique<FloatListener> (level);
        case Param::high:   return std::make_unique<FloatListener> (high);
        case Param::notch:  return std::make_unique<FloatListener> (notch);
        case Param::reverb: return std::make_unique<FloatListener> (rev);
        case Param::hpf:    return std::make_unique<BoolListener> (isHi);
        case Param::lpf:    return std::make_unique<BoolListener> (isNo);
        case Param::rev:    return std::make_unique<BoolListener> (isRev);
        case Param::pattern: return std::make_unique<IntegerListener> (pattern);
        case Param::seq:    return std::make_unique<BoolListener> (isSeq);
        case Param::chain:  return std::make_unique<BoolListener> (isChain);
        default:            break;
    }

    // These tests depend on their rising order. An index below hpf, for instance, can only be 12
    // to 15 here, since the pitches have returned and high, notch and reverb were handled in the
    // switch.
    if (index < Param::high)  return std::make_unique<IntegerListener> (pit[pad (Param::pitch1)]);
    if (index < Param::hpf)   return std::make_unique<BoolListener> (eff[pad (Param::ef3)]);
    if (index < Param::pan1)  return std::make_unique<FloatListener> (vol[pad (Param::vol1)]);
    if (index < Param::pattern) return std::make_unique<FloatListener> (pan[pad (Param::pan1)]);
    if (index < Param::tone1) return std::make_unique<FloatListener> (decay[pad (Param::decay1)], 0.01f);
    if (index < Param::vsens1) return std::make_unique<FloatListener> (tone[pad (Param::tone1)], 0.01f);

    // Whatever is left counts as velocity response, indices 53 to 60. A parameter added to the
    // table needs its own case or range above, or it would index past the end of vsens.
    return std::make_unique<FloatListener> (vsens[pad (Param::vsens1)], 0.01f);
}

void PluginParameters::createAllParameters()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& d = descriptions[(size_t) i];
        // Copied so that the two text functions below carry the kind by value and do not refer to
        // a loop variable that is gone when the host calls them.
        const auto kind = d.text;

        auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                              .withLabel (juce::String())
                              .withStringFromValueFunction ([kind] (float v, int) { return valueToText (kind, v); })
                              .withValueFromStringFunction ([kind] (const juce::String& t) { return textToValue (kind, t); })
                              .withMeta (false)
                              .withAutomatable (true)
                              .withDiscrete (d.discrete)
                              .withCategory (juce::AudioProcessorParameter::genericParameter)
                              .withBoolean (false);

        // Parameters are added in table order, which fixes the index the host sees. A step of 0
        // makes the range continuous.
        treeState.createAndAddParameter (std::make_unique<Parameter> (juce::ParameterID { d.id, 1 },
                                                                      juce::translate (d.name),
                                                                      juce::NormalisableRange<float> (d.minimum, d.maximum, d.step),
                                                                      d.defaultValue,
                                                                      attributes));
        // Has to follow the creation, because the tree finds the parameter by its identifier. The
        // tree is given a plain pointer; the listeners array keeps ownership, so this object must
        // outlive the calls the tree makes.
        treeState.addParameterListener (idOf (i), listeners[(size_t) i].get());
    }
}

