// The built plug-in, loaded from its VST3 and its LV2 bundle through JUCE's hosting: what a host
// sees (identity, buses, parameters, programs), what it hears, and the saved state.

#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{
using e2e::Bundle;
using e2e::Note;

// Each test body gets an instance of its own, since GoogleTest builds a new fixture for every test
// and every bundle. Tests that compare a changed sound with an unchanged one load a second
// instance and keep plugin as the other side of the comparison.
class HostedPlugin : public testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        // Loaded here and not in a constructor, because ASSERT_NE can only return from a void
        // function. A fatal failure in SetUp also skips the test body, so the tests may use plugin
        // without checking it for null.
        plugin = e2e::load (GetParam());
        ASSERT_NE (plugin, nullptr);
    }

    // Looks a parameter up by id for callers that want a reference. An unknown id is recorded as a
    // failure but doesn't stop the test: ASSERT can't be used in a function that returns a value.
    juce::AudioProcessorParameter& parameter (const char* id)
    {
        auto* found = zumbelo::findParameter (*plugin, id);

        if (found == nullptr)
            ADD_FAILURE() << "no parameter " << id;

        // A reference can't be null, so after a failed lookup the first parameter stands in and
        // the caller runs on. The test has failed by then, whatever its later checks say. This
        // needs a plug-in with at least one parameter.
        return found != nullptr ? *found : *plugin->getParameters().getFirst();
    }

    // Sets a parameter from its text, as "on", "0.4" or "-6", on the instance given, which need
    // not be the fixture's own. The ASSERT leaves only this function: a test that names an unknown
    // id is marked as failed but goes on with its next line.
    void set (juce::AudioProcessor& target, const char* id, const char* value)
    {
        auto* found = zumbelo::findParameter (target, id);
        ASSERT_NE (found, nullptr) << id;
        const auto result = zumbelo::setParameterFromText (*found, value);
        EXPECT_TRUE (result.wasOk()) << id << "=" << value << ": " << result.getErrorMessage();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Runs every TEST_P of this fixture once for each entry of e2e::bundles. The lambda's text becomes
// the end of the test's name, so it must be unique for each bundle and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (e2e::bundles),
                          [] (const testing::TestParamInfo<Bundle>& row) { return e2e::nameOf (row.param); });

//==============================================================================
TEST_P (HostedPlugin, ShowsItsNameOneStereoOutputAndMidiInput)
{
    EXPECT_EQ (plugin->getName(), "Zumbelo");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

//==============================================================================
struct ParameterView
{
    const char* id;
    const char* name;
    const char* defaultText;
    bool discrete;
    // Left null where the same text holds in both formats, as for "level", which reads "0.75"
    // everywhere.
    const char* numericDefaultText = nullptr;   // where a format shows only numbers (LV2 ports)
};

// The order of the rows is part of the test: a row's index is the index expected in a host that
// keeps the order. A parameter added to the plug-in needs a row here at its own place, or the
// count no longer matches. The saved-state test also walks this table to compare two instances.
const ParameterView hostOrder[] {
    { "level",  "Master Vol",    "0.75", false },
    { "pitch1", "Pitch 1",       "0",    true },
    { "pitch2", "Pitch 2",       "0",    true },
    { "pitch3", "Pitch 3",       "0",    false },
    { "pitch4", "Pitch 4",       "0",    true },
    { "pitch5", "Pitch 5",       "0",    true },
    { "pitch6", "Pitch 6",       "0",    true },
    { "pitch7", "Pitch 7",       "0",    true },
    { "pitch8", "Pitch 8",       "0",    true },
    { "high",   "HP Filter Amt", "50",   false },
    { "notch",  "LP Filter Amt", "2000", false },
    { "reverb", "Reverb Amt",    "0.15", false },
    { "ef3",    "T3Fx On",       "off",  true },
    { "ef4",    "T4Fx On",       "off",  true },
    { "ef5",    "T5Fx On",       "off",  true },
    { "ef6",    "T6Fx On",       "off",  true },
    { "hpf",    "HPF On",        "off",  true },
    { "lpf",    "LPF On",        "off",  true },
    { "rev",    "Rev On",        "off",  true },
    { "vol1",   "vol 1",         "0.8",  false },
    { "vol2",   "vol 2",         "0.8",  false },
    { "vol3",   "vol 3",         "0.8",  false },
    { "vol4",   "vol 4",         "0.8",  false },
    { "vol5",   "vol 5",         "0.8",  false },
    { "vol6",   "vol 6",         "0.8",  false },
    { "vol7",   "vol 7",         "0.8",  false },
    { "vol8",   "vol 8",         "0.8",  false },
    { "pan1",   "Pan 1",         "C",    false, "0" },
    { "pan2",   "Pan 2",         "C",    false, "0" },
    { "pan3",   "Pan 3",         "C",    false, "0" },
    { "pan4",   "Pan 4",         "C",    false, "0" },
    { "pan5",   "Pan 5",         "C",    false, "0" },
    { "pan6",   "Pan 6",         "C",    false, "0" },
    { "pan7",   "Pan 7",         "C",    false, "0" },
    { "pan8",   "Pan 8",         "C",    false, "0" },
    { "pattern", "Pattern",      "1",    true },
    { "seq",    "Sequencer",     "off",  true },
    { "decay1", "Decay 1",      "100 %", false, "100" },
    { "decay2", "Decay 2",      "100 %", false, "100" },
    { "decay3", "Decay 3",      "100 %", false, "100" },
    { "decay4", "Decay 4",      "100 %", false, "100" },
    { "decay5", "Decay 5",      "100 %", false, "100" },
    { "decay6", "Decay 6",      "100 %", false, "100" },
    { "decay7", "Decay 7",      "100 %", false, "100" },
    { "decay8", "Decay 8",      "100 %", false, "100" },
    { "tone1",  "Tone 1",       "0",     false },
    { "tone2",  "Tone 2",       "0",     false },
    { "tone3",  "Tone 3",       "0",     false },
    { "tone4",  "Tone 4",       "0",     false },
    { "tone5",  "Tone 5",       "0",     false },
    { "tone6",  "Tone 6",       "0",     false },
    { "tone7",  "Tone 7",       "0",     false },
    { "tone8",  "Tone 8",       "0",     false },
    { "vsens1", "Vel Sens 1",   "100 %", false, "100" },
    { "vsens2", "Vel Sens 2",   "100 %", false, "100" },
    { "vsens3", "Vel Sens 3",   "100 %", false, "100" },
    { "vsens4", "Vel Sens 4",   "100 %", false, "100" },
    { "vsens5", "Vel Sens 5",   "100 %", false, "100" },
    { "vsens6", "Vel Sens 6",   "100 %", false, "100" },
    { "vsens7", "Vel Sens 7",   "100 %", false, "100" },
    { "vsens8", "Vel Sens 8",   "100 %", false, "100" },
    { "chain",  "Chain",         "off",  true },
};

// Takes the bypass switch out of the host's list, then checks what is left against hostOrder row
// by row. Each parameter is found by its id, so names and texts are checked even where a format
// doesn't keep the order.
TEST_P (HostedPlugin, ShowsTheParametersInOrderWithNamesDefaultsAndTexts)
{
    juce::Array<juce::AudioProcessorParameter*> shown;

    // Besides its own parameters, a plug-in may only show its format's bypass switch; in particular
    // JUCE's VST3 wrapper must not add its 16 x 128 MIDI controller parameters.
    for (auto* p : plugin->getParameters())
        if (p != plugin->getBypassParameter())
            shown.add (p);

    // Fatal, because the loop below counts to shown.size() while it indexes hostOrder: with a
    // longer list it would read past the end of the table.
    ASSERT_EQ (shown.size(), (int) std::size (hostOrder));

    for (int i = 0; i < shown.size(); ++i)
    {
        const auto& row = hostOrder[i];
        SCOPED_TRACE (row.id);
        auto* found = zumbelo::findParameter (*plugin, row.id);
        ASSERT_NE (found, nullptr);
        // Makes sure that the id leads to one of the parameters counted above, and not to the
        // bypass switch that was left out.
        ASSERT_TRUE (shown.contains (found));

        if (GetParam().keepsParameterOrder)
        {
            EXPECT_EQ (shown.indexOf (found), i) << "host index";
        }

        auto& p = *found;
        // For "pan1" this picks "0" in LV2 and "C" in VST3; for "level", with no numeric text, it
        // picks "0.75" in both.
        const auto* defaultText = GetParam().format == zumbelo::PluginFormat::lv2 && row.numericDefaultText != nullptr
                                      ? row.numericDefaultText : row.defaultText;
        EXPECT_EQ (p.getName (64), row.name);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 64), defaultText);
        // The line before reads the default the plug-in declares; this one reads the value a fresh
        // instance really starts with. The two could differ.
        EXPECT_EQ (p.getText (p.getValue(), 64), defaultText);
        EXPECT_EQ (p.isDiscrete(), row.discrete);
        // Holds for the off/on parameters too: a host sees them as discrete ones with two steps,
        // not as booleans.
        EXPECT_FALSE (p.isBoolean());
    }
}

// Checks both directions for each step: the position must give the label, and the label must give
// the position back.
TEST_P (HostedPlugin, ShowsEveryStepOfASteppedParameterAtItsOwnValue)
{
    struct Steps
    {
        const char* id;
        juce::StringArray labels;
    };

    // The first and last stepped pitch stand for the others. "pitch3" would not fit here, as
    // hostOrder has it as continuous.
    const Steps stepped[] {
        { "pitch1", { "-6", "-5", "-4", "-3", "-2", "-1", "0", "1", "2", "3", "4", "5", "6" } },
        { "pitch8", { "-6", "-5", "-4", "-3", "-2", "-1", "0", "1", "2", "3", "4", "5", "6" } },
        { "ef3",    { "off", "on" } },
        { "rev",    { "off", "on" } },
    };

    for (const auto& row : stepped)
    {
        SCOPED_TRACE (row.id);
        auto& p = parameter (row.id);
        ASSERT_EQ (p.getNumSteps(), row.labels.size());

        for (int i = 0; i < row.labels.size(); ++i)
        {
            // Spreads the steps evenly over the host's range of 0 to 1, both ends included. With
            // the 13 pitch labels, step 6 is 6 / 12 = 0.5 and must read "0"; with "off" and "on"
            // the positions are 0 and 1. A row needs at least two labels, or this divides by zero.
            const auto position = (float) i / (float) (row.labels.size() - 1);
            EXPECT_EQ (p.getText (position, 64), row.labels[i]) << "step " << i;
            // The tolerance only allows for float rounding: neighbouring pitch steps are 1 / 12,
            // about 0.083, apart.
            EXPECT_NEAR (p.getValueForText (row.labels[i]), position, 1.0e-4) << row.labels[i];
        }
    }
}

TEST_P (HostedPlugin, OffersOneProgramNamedDefault)
{
    EXPECT_EQ (e2e::programNames (*plugin), juce::StringArray ("Default"));
}

//==============================================================================
TEST_P (HostedPlugin, PlaysKick1OnNote36OnBothChannelsAndNothingOnNote37)
{
    const auto kick = e2e::play (*plugin, { { 0.05, 36 } }, 1.0);
    const auto nothing = e2e::play (*plugin, { { 0.05, 37 } }, 1.0);

    EXPECT_GT (e2e::peak (kick, 0), 0.1f);
    EXPECT_NEAR (e2e::peak (kick, 1), e2e::peak (kick, 0), 0.01f);
    EXPECT_NEAR (e2e::onsetAfter (kick, 0.0), 0.05, 0.002);
    EXPECT_LT (e2e::zeroCrossingRate (kick), 400.0) << "a kick is a low thud";
    // The hit is at 0.05 s, so less than a hundredth of the energy may come later than 0.45 s
    // after it.
    EXPECT_LT (e2e::energyShareAfter (kick, 0.5), 0.01) << "a kick is short";

    // Exactly zero, not just quiet. This render follows the kick's on the same instance, so it
    // also shows that nothing of the kick carries over into the next one.
    EXPECT_EQ (e2e::peak (nothing), 0.0f);
}

/** One change made through the host, and what it must do to one pad's sound. */
struct SoundChange
{
    const char* name;
    // Applied in this order to a fresh instance. An effect needs two switches, the pad's and the
    // effect's own: "ef3" with "lpf" puts the low-pass on pad 2.
    std::vector<std::pair<const char*, const char*>> settings;
    int note;
    double (*measure) (const juce::AudioBuffer<float>&);
    // Both ends count as a pass. A ratio of 1 means that the change did nothing to the measure.
    double minRatio, maxRatio;   // measure after the change / measure before
};

// SoundChange holds a pointer to a function that takes one buffer and returns a double. e2e::peak
// is also called with a channel, so this wrapper gives it the shape needed.
double peakOf (const juce::AudioBuffer<float>& b)    { return e2e::peak (b); }

// Plays the same note on an instance left at its defaults and on one with the change made, and
// compares the two measures as a ratio. No absolute level has to be known for that.
TEST_P (HostedPlugin, ParametersSetThroughTheHostChangeTheSound)
{
    // The narrow ranges surround a computed ratio. Six semitones up shorten the time to 2^(-6/12)
    // = 0.707, six down stretch it to 1.414. "vol1" goes from its default of 0.8 to 0.4, a ratio
    // of 0.5, and "level" from 0.75 to 1.5, a ratio of 2. A hit at 100 played as one at 127 gives
    // 127 / 100 = 1.27. Where only the direction matters, 0.0 or 100.0 leaves one side open. These
    // numbers rest on the defaults in hostOrder, so a changed default moves them.
    const SoundChange changes[] {
        { "pitch1 +6 plays the kick faster",       { { "pitch1", "6" } },                       36, e2e::timeToEightZeroCrossings, 0.68, 0.74 },
        { "pitch2 -6 plays the snare slower",      { { "pitch2", "-6" } },                      38, e2e::timeToEightZeroCrossings, 1.3, 1.55 },
        { "vol1 0.4 halves the kick",              { { "vol1", "0.4" } },                       36, peakOf,                0.47, 0.53 },
        { "level 1.5 doubles the output",          { { "level", "1.5" } },                      36, peakOf,                1.97, 2.03 },
        { "low-pass on pad 2 dulls the snare",     { { "ef3", "on" }, { "lpf", "on" }, { "notch", "300" } },
                                                                                                38, e2e::brightness,       0.0, 0.2 },
        { "high-pass on pad 2 thins the snare",    { { "ef3", "1" }, { "hpf", "1" }, { "high", "5000" } },
                                                                                                38, e2e::brightness,       2.0, 100.0 },
        { "reverb on pad 3 lengthens the tom",     { { "ef4", "on" }, { "rev", "on" }, { "reverb", "0.3" } },
                                                                                                40, e2e::ringTime,         3.0, 100.0 },
        { "an effect on pad 2 leaves pad 1 alone", { { "ef3", "on" }, { "lpf", "on" }, { "notch", "300" } },
                                                                                                36, peakOf,                0.999, 1.001 },
        { "decay1 30 % shortens the kick",         { { "decay1", "30" } },                      36, e2e::ringTime,         0.1, 0.7 },
        { "tone2 -80 darkens the snare",           { { "tone2", "-80" } },                      38, e2e::brightness,       0.0, 0.5 },
        { "tone2 +80 brightens the snare",         { { "tone2", "80" } },                       38, e2e::brightness,       1.3, 100.0 },
        { "vsens1 0 plays a hit at 100 as at 127", { { "vsens1", "0" } },                       36, peakOf,                1.25, 1.29 },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        // A new instance for each row keeps the changes from piling up, and leaves plugin at its
        // defaults for the "before" side.
        auto changed = e2e::load (GetParam());
        ASSERT_NE (changed, nullptr);

        for (const auto& [id, value] : change.settings)
            set (*changed, id, value);

        // Comes after the last change and before the first render, so that the measure is taken
        // with the change complete. The tests that load a state keep the same order.
        e2e::settle (*changed);

        const auto before = change.measure (e2e::play (*plugin, { { 0.05, change.note } }, 1.5));
        const auto after = change.measure (e2e::play (*changed, { { 0.05, change.note } }, 1.5));

        // Guards the divisions below: a silent "before" would make the ratio meaningless. Being
        // fatal, it also ends the test for the rows that follow.
        ASSERT_GT (before, 0.0);
        EXPECT_GE (after / before, change.minRatio);
        EXPECT_LE (after / before, change.maxRatio);
    }
}

//==============================================================================
std::vector<Note> everyPad()
{
    // Hits the eight pads 0.15 s apart, from 0.05 s to 0.05 + 7 * 0.15 = 1.10 s. A render must be
    // longer than that to take in the last pad and its tail; the callers use 2.0 and 2.5 s.
    std::vector<Note> notes;
    double time = 0.05;

    for (auto note : { 36, 38, 40, 41, 43, 45, 47, 48 })
    {
        notes.push_back ({ time, note, 110 });
        time += 0.15;
    }

    return notes;
}

TEST_P (HostedPlugin, StateSavedFromOneInstanceGivesAFreshOneTheSameParametersAndSound)
{
    // Each value differs from its default in hostOrder, so a setting lost on the way shows up in
    // the comparison. They take in pitch, volume, effects, decay, tone and velocity sensitivity,
    // on different pads.
    const std::pair<const char*, const char*> settings[] {
        { "pitch2", "3" }, { "pitch3", "-2" }, { "vol3", "0.5" }, { "level", "1.2" },
        { "ef3", "on" }, { "ef4", "on" }, { "hpf", "on" }, { "high", "400" },
        { "rev", "on" }, { "reverb", "0.3" }, { "decay4", "40" }, { "tone5", "-30" }, { "vsens6", "50" },
    };

    for (const auto& [id, value] : settings)
        set (*plugin, id, value);

    e2e::settle (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto restored = e2e::load (GetParam());
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    e2e::settle (*restored);

    // Goes through all the parameters, not only those set above, so one that restoring changes by
    // mistake is caught as well.
    for (const auto& row : hostOrder)
        EXPECT_NEAR (zumbelo::findParameter (*restored, row.id)->getValue(),
                     zumbelo::findParameter (*plugin, row.id)->getValue(), 1.0e-6) << row.id;

    const auto original = e2e::play (*plugin, everyPad(), 2.5);
    const auto copy = e2e::play (*restored, everyPad(), 2.5);
    // The control for the comparison below: if the settings had no effect on the sound, original
    // and copy would match even with nothing restored. The temporary instance lives until play has
    // returned its buffer.
    const auto fresh = e2e::play (*e2e::load (GetParam()), everyPad(), 2.5);

    EXPECT_GT (e2e::peak (original), 0.1f);
    EXPECT_LT (e2e::largestDifference (original, copy), 1.0e-6f) << "the restored instance sounds different";
    EXPECT_GT (e2e::largestDifference (original, fresh), 0.05f) << "the settings changed nothing";
}

//==============================================================================
juce::MemoryBlock editHostState (const juce::MemoryBlock& state, zumbelo::PluginFormat format,
                                 const std::function<void (juce::XmlElement&)>& edit)
{
    // Finds the plug-in's own document inside the state as the given format wraps it, lets edit
    // change it, and returns the state wrapped again. Tests also use it just to read a saved
    // state: they make their checks in edit and drop the result.
    const auto edited = zumbelo::editPluginDocument (state, format, edit);

    if (! edited.has_value())
    {
        // Without a document, edit may never have run, and the checks inside it would pass
        // unnoticed. The failure is recorded here, and the state goes back unchanged so that the
        // caller can carry on.
        ADD_FAILURE() << "no plug-in document in the host's state";
        return state;
    }

    return *edited;
}

TEST_P (HostedPlugin, StateThatMovesPad1ToNote50MakesKick1AnswerOn50)
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    const auto edited = editHostState (state, GetParam().format, [] (juce::XmlElement& document)
    {
        // Shows that the edit starts from the default note; otherwise the test could pass without
        // moving anything. The ASSERT leaves only the lambda, with the document as it was.
        ASSERT_EQ (document.getIntAttribute ("note0"), 36);
        document.setAttribute ("note0", 50);
        // Changed along with "note0" so that the two agree: D2 is note 50 where note 60 is called
        // C3.
        document.setAttribute ("tec0", "D2");
    });

    auto moved = e2e::load (GetParam());
    ASSERT_NE (moved, nullptr);
    moved->setStateInformation (edited.getData(), (int) edited.getSize());
    e2e::settle (*moved);

    const auto on50 = e2e::play (*moved, { { 0.05, 50 } }, 1.0);
    const auto on36 = e2e::play (*moved, { { 0.05, 36 } }, 1.0);
    const auto kick = e2e::play (*plugin, { { 0.05, 36 } }, 1.0);

    EXPECT_NEAR (e2e::peak (on50), e2e::peak (kick), 0.001f) << "note 50 should play the kick";
    // An equal peak alone could come from another sound of the same loudness; an equal rate of
    // zero crossings says that it is the kick.
    EXPECT_NEAR (e2e::zeroCrossingRate (on50), e2e::zeroCrossingRate (kick), 1.0);
    EXPECT_EQ (e2e::peak (on36), 0.0f) << "note 36 should have no pad any more";

    // Saves from the moved instance itself, which shows that it took the note in as its own and
    // writes it out again.
    juce::MemoryBlock saved;
    moved->getStateInformation (saved);
    editHostState (saved, GetParam().format, [] (juce::XmlElement& document)
    {
        EXPECT_EQ (document.getIntAttribute ("note0"), 50) << "the moved pad is saved again";
    });
}

TEST_P (HostedPlugin, StateThatReversesPad1PlaysKick1BackwardsAndSavesItAgain)
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    const auto edited = editHostState (state, GetParam().format, [] (juce::XmlElement& document)
    {
        // Adding the attribute is therefore the whole edit, and a state without it stands for a
        // pad played forwards.
        EXPECT_FALSE (document.hasAttribute ("reverse0")) << "a pad played forwards saves nothing of it";
        document.setAttribute ("reverse0", "on");
    });

    auto reversed = e2e::load (GetParam());
    ASSERT_NE (reversed, nullptr);
    reversed->setStateInformation (edited.getData(), (int) edited.getSize());
    e2e::settle (*reversed);

    // The kick lasts a quarter of a second: forwards most of it is heard in its first 0.1 s,
    // backwards in its last. The key is held past its end, so that no release cuts it.
    const auto forwards = e2e::play (*plugin, { { 0.05, 36, 100, 1.0 } }, 1.0);
    const auto backwards = e2e::play (*reversed, { { 0.05, 36, 100, 1.0 } }, 1.0);
    // The hit is at 0.05 s, so 0.15 s is 0.1 s into the sound. Backwards, the quarter second ends
    // at about 0.30 s, and its loud part falls after the mark.
    EXPECT_LT (e2e::energyShareAfter (forwards, 0.15), 0.3);
    EXPECT_GT (e2e::energyShareAfter (backwards, 0.15), 0.7);
    EXPECT_GE (e2e::peak (backwards), e2e::peak (forwards)) << "the attack no longer softens the kick's first peak";

    juce::MemoryBlock saved;
    reversed->getStateInformation (saved);
    editHostState (saved, GetParam().format, [] (juce::XmlElement& document)
    {
        EXPECT_EQ (document.getStringAttribute ("reverse0"), "on") << "the reversed pad is saved again";
    });
}

} // namespace

namespace
{
// Takes one instance through the kits one after the other, as a user changing kits would, and not
// a new instance for each. Every state is made from the same fresh one, so "reskit" is all that
// differs between them.
TEST_P (HostedPlugin, EveryKitChosenByStateSoundsOnEveryPadAndIsSavedAgain)
{
    juce::MemoryBlock fresh;
    plugin->getStateInformation (fresh);
    const std::array<int, 8> padNotes { 36, 38, 40, 41, 43, 45, 47, 48 };
    const auto spacing = 0.8;
    std::vector<Note> notes;

    // The hits run from 0.1 s to 0.1 + 7 * 0.8 = 5.7 s in a render of 0.2 + 8 * 0.8 = 6.6 s. The
    // 0.1 s at the start leaves room for the window read before the first hit.
    for (size_t k = 0; k < padNotes.size(); ++k)
        notes.push_back ({ 0.1 + spacing * (double) k, padNotes[k], 110 });

    for (int kit = 2; kit <= 35; ++kit)
    {
        SCOPED_TRACE ("kit " + std::to_string (kit));
        const auto state = editHostState (fresh, GetParam().format, [kit] (juce::XmlElement& d) { d.setAttribute ("reskit", kit); });
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        e2e::settle (*plugin);

        // Each pad's attack adds to whatever still rings from the pads before it.
        const auto heard = e2e::play (*plugin, notes, 0.2 + spacing * (double) notes.size());
        // 20 ms, long enough for a level and short enough to stay close to the attack.
        const auto window = (int) (0.02 * e2e::sampleRate);

        for (const auto& note : notes)
        {
            const auto frame = (int) std::lround (note.time * e2e::sampleRate);
            // Compares the window that ends at the hit with the one that starts there. A pad that
            // stays silent adds nothing to the tails, which mostly fall, so it can't pass on what
            // the earlier pads left ringing.
            const auto before = heard.getRMSLevel (0, frame - window, window);
            const auto after = heard.getRMSLevel (0, frame, window);
            EXPECT_GT (after, before + 0.01f) << "note " << note.note;
        }

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        editHostState (saved, GetParam().format, [kit] (juce::XmlElement& d) { EXPECT_EQ (d.getIntAttribute ("reskit"), kit); });
    }
}

// Goes one save further than the kit test: the project reopened is the one the plug-in wrote
// itself after it took kit 17, not the state edited by hand.
TEST_P (HostedPlugin, AProjectSavedOnKit17ReopensOnKit17)
{
    juce::MemoryBlock fresh;
    plugin->getStateInformation (fresh);
    const auto onKit17 = editHostState (fresh, GetParam().format, [] (juce::XmlElement& d) { d.setAttribute ("reskit", 17); });
    plugin->setStateInformation (onKit17.getData(), (int) onKit17.getSize());
    e2e::settle (*plugin);

    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    auto reopened = e2e::load (GetParam());
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), (int) project.getSize());
    e2e::settle (*reopened);

    const auto original = e2e::play (*plugin, everyPad(), 2.0);
    const auto copy = e2e::play (*reopened, everyPad(), 2.0);
    // A fresh instance plays kit 2. Without this comparison, a plug-in that ignored "reskit" would
    // pass, with both sides playing the same default kit.
    const auto kit2 = e2e::play (*e2e::load (GetParam()), everyPad(), 2.0);

    EXPECT_LT (e2e::largestDifference (original, copy), 1.0e-6f) << "the reopened project sounds different";
    EXPECT_GT (e2e::largestDifference (original, kit2), 0.05f) << "kit 17 sounds like kit 2";
}
} // namespace
