// Mixing a pad: its pan (a balance of its stereo signal) and its choke group.

#include "AudioTestHelpers.h"
#include "SavedState.h"

#include <gtest/gtest.h>

using namespace testing_audio;

namespace
{
constexpr double rate = 44100.0;
constexpr int openHat = 5, closedHat = 6, crash = 7;   // pads OH, CH and Crash of kit 2
constexpr int openHatNote = 45, closedHatNote = 47, crashNote = 48;

double levelOf (const juce::AudioBuffer<float>& b, int channel)
{
    return decibels (rms (b, channel));
}

/** What one render holds beyond another: the sound a pad added to it. */
juce::AudioBuffer<float> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> d (a);

    for (int ch = 0; ch < d.getNumChannels(); ++ch)
        d.addFrom (ch, 0, b, ch, 0, d.getNumSamples(), -1.0f);

    return d;
}

float largestStep (const juce::AudioBuffer<float>& b, int start, int end)
{
    float step = 0.0f;

    for (int i = start + 1; i < end; ++i)
        step = std::max (step, std::abs (b.getSample (0, i) - b.getSample (0, i - 1)));

    return step;
}

const auto saved = saved_state::save;

/** The choke attributes a saved state holds, as "name=value" texts. */
juce::StringArray chokeAttributes (const juce::MemoryBlock& block)
{
    juce::StringArray found;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    for (int i = 0; xml != nullptr && i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i).startsWith ("choke"))
            found.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

    return found;
}
}

TEST (Pan, BalancesThePadAcrossTheStereoField)
{
    // The far side follows a quarter cosine (-3 dB half-way, silent at the end); the near side
    // stays where it was.
    const struct { float pan; double left, right; } cases[] {
        { -1.0f, 0.0, -200.0 }, { -0.5f, 0.0, -3.01 }, { 0.0f, 0.0, 0.0 }, { 0.5f, -3.01, 0.0 }, { 1.0f, -200.0, 0.0 },
    };

    ZumbeloProcessor centred;
    const auto reference = render (centred, { { crashNote, 100 } }, (int) rate / 2);

    for (const auto& c : cases)
    {
        ZumbeloProcessor synth;
        setParameter (synth, "pan8", c.pan);
        const auto out = render (synth, { { crashNote, 100 } }, (int) rate / 2);

        EXPECT_NEAR (levelOf (out, 0) - levelOf (reference, 0), c.left, c.left < -100.0 ? 100.0 : 0.05) << "pan " << c.pan;
        EXPECT_NEAR (levelOf (out, 1) - levelOf (reference, 1), c.right, c.right < -100.0 ? 100.0 : 0.05) << "pan " << c.pan;
        EXPECT_EQ (peak (out, c.pan < 0.0f ? 1 : 0) == 0.0f, std::abs (c.pan) == 1.0f) << "pan " << c.pan;
    }
}

TEST (Pan, CentreSoundsExactlyAsAPadWithoutPan)
{
    ZumbeloProcessor plain;
    const auto reference = render (plain, { { 38, 100 }, { crashNote, 90, 700 } }, (int) rate / 2);

    ZumbeloProcessor moved;   // taken away and brought back, so that the glide ends where it began
    setParameter (moved, "pan2", 0.7f);
    render (moved, { { 38, 100 } }, 2048);
    setParameter (moved, "pan2", 0.0f);
    render (moved, {}, (int) rate);
    const auto back = render (moved, { { 38, 100 }, { crashNote, 90, 700 } }, (int) rate / 2);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
            ASSERT_EQ (back.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (Pan, TextsBothWays)
{
    ZumbeloProcessor synth;
    auto& pan = *synth.treeState.getParameter ("pan1");

    const struct { float value; const char* text; } shown[] {
        { -1.0f, "L100" }, { -0.5f, "L50" }, { 0.0f, "C" }, { 0.3f, "R30" }, { 1.0f, "R100" }, { 0.004f, "C" },
    };

    for (const auto& c : shown)
        EXPECT_EQ (pan.getText (pan.convertTo0to1 (c.value), 16), c.text) << c.value;

    const struct { const char* text; float value; } read[] {
        { "L50", -0.5f }, { "C", 0.0f }, { "R30", 0.3f }, { "r100", 1.0f }, { "L200", -1.0f }, { " R 25 ", 0.25f },
    };

    for (const auto& c : read)
        EXPECT_NEAR (pan.convertFrom0to1 (pan.getValueForText (c.text)), c.value, 1.0e-4f) << c.text;
}

TEST (Choke, AClosedHatCutsTheRingingOpenHatWithinFiveMilliseconds)
{
    const int hit = (int) (0.05 * rate), fiveMs = (int) (0.005 * rate);

    const auto play = [&] (std::vector<Note> notes, bool grouped)
    {
        ZumbeloProcessor synth;

        if (grouped)
        {
            synth.machine().setChokeGroup (openHat, 1);
            synth.machine().setChokeGroup (closedHat, 1);
        }

        return render (synth, notes, (int) rate, rate, 512);
    };

    const auto closedAlone = play ({ { closedHatNote, 100, hit } }, true);
    const auto both = play ({ { openHatNote, 100 }, { closedHatNote, 100, hit } }, true);
    const auto openAlone = play ({ { openHatNote, 100 } }, false);
    const auto openHatPart = difference (both, closedAlone);

    ASSERT_GT (peak (openAlone, 0, hit, fiveMs), 0.01f) << "the open hat still rings when the closed one comes";
    EXPECT_EQ (peak (difference (openHatPart, openAlone), 0, 0, hit), 0.0f) << "nothing changes before the hit";
    EXPECT_LT (decibels (peak (openHatPart, 0, hit + fiveMs)) - decibels (peak (openAlone, 0)), -60.0f);

    // The fade adds no step larger than the hat's own signal makes, plus what the fade removes per sample.
    const auto allowed = largestStep (openAlone, hit - fiveMs, hit) + peak (openAlone, 0, hit, fiveMs) / (0.004f * (float) rate);
    EXPECT_LE (largestStep (openHatPart, hit, hit + fiveMs), allowed * 1.01f);

    // A pad of no group sounds as it would alone.
    const auto crashWithHat = play ({ { crashNote, 100 }, { closedHatNote, 100, hit } }, true);
    const auto crashAlone = play ({ { crashNote, 100 } }, true);
    EXPECT_LT (peak (difference (difference (crashWithHat, closedAlone), crashAlone), 0), 1.0e-6f);
}

TEST (Choke, HitsOnOneSampleAllSoundWhateverTheHostsOrderAndALaterHitChokesThemAll)
{
    // An open and a closed hat on one beat: the order of note-ons on one sample is the host's,
    // so neither chokes the other. A hat 50 ms later cuts both.
    const int beat = 1000, later = beat + (int) (0.05 * rate);

    const auto play = [] (std::vector<Note> notes)
    {
        ZumbeloProcessor synth;
        synth.machine().setChokeGroup (openHat, 1);
        synth.machine().setChokeGroup (closedHat, 1);
        return render (synth, notes, (int) rate / 2, rate, 512);
    };

    const auto openAlone = play ({ { openHatNote, 100, beat } });
    const auto closedAlone = play ({ { closedHatNote, 100, beat } });

    for (const auto& order : { std::vector<Note> { { openHatNote, 100, beat }, { closedHatNote, 100, beat } },
                               std::vector<Note> { { closedHatNote, 100, beat }, { openHatNote, 100, beat } } })
    {
        const auto both = play (order);
        EXPECT_LT (peak (difference (difference (both, closedAlone), openAlone), 0), 1.0e-6f)
            << "first note " << order.front().note;

        // What the open hat adds to two closed ones: nothing once the later one has cut it.
        auto withLater = order;
        withLater.push_back ({ closedHatNote, 100, later });
        const auto openHatPart = difference (play (withLater), play ({ { closedHatNote, 100, beat }, { closedHatNote, 100, later } }));
        ASSERT_GT (peak (openAlone, 0, later, (int) (0.005 * rate)), 0.01f) << "the open hat still rings at the later hit";
        EXPECT_LT (decibels (peak (openHatPart, 0, later + (int) (0.005 * rate))), -60.0f) << "first note " << order.front().note;
    }
}

TEST (Choke, GroupsAreSavedOnlyWhereTheyDifferFromTheKitAndReadBackSafely)
{
    ZumbeloProcessor fresh;
    EXPECT_TRUE (chokeAttributes (saved (fresh)).isEmpty()) << "a project without choke groups carries none";

    ZumbeloProcessor synth;
    synth.machine().setChokeGroup (openHat, 1);
    synth.machine().setChokeGroup (closedHat, 1);
    synth.machine().setChokeGroup (crash, 4);
    const auto block = saved (synth);
    EXPECT_EQ (chokeAttributes (block), juce::StringArray ({ "choke5=1", "choke6=1", "choke7=4" }));

    ZumbeloProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (size_t k = 0; k < ZumbeloProcessor::numPads; ++k)
        EXPECT_EQ (restored.engine.livePads[k].chokeGroup.load(), synth.engine.livePads[k].chokeGroup.load()) << "pad " << k + 1;

    // Groups out of range, or not numbers, are none.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->setAttribute ("choke5", "9");
    xml->setAttribute ("choke6", "-1");
    xml->setAttribute ("choke7", "x");
    juce::MemoryBlock odd;
    juce::AudioProcessor::copyXmlToBinary (*xml, odd);
    restored.setStateInformation (odd.getData(), (int) odd.getSize());

    for (const auto pad : { openHat, closedHat, crash })
        EXPECT_EQ (restored.engine.livePads[(size_t) pad].chokeGroup.load(), 0) << "pad " << pad + 1;
}

TEST (Choke, KitsBringTheirOwnGroupsAndOnlyChangesFromThemAreSaved)
{
    ZumbeloProcessor synth;
    synth.machine().chooseFactoryKit (3);   // a kit made from recipes: its two hats cut each other

    const std::array<int, 8> kitGroups { 0, 0, 0, 0, 0, 1, 1, 0 };

    for (size_t k = 0; k < ZumbeloProcessor::numPads; ++k)
        EXPECT_EQ (synth.engine.livePads[k].chokeGroup.load(), kitGroups[k]) << "pad " << k + 1;

    EXPECT_TRUE (chokeAttributes (saved (synth)).isEmpty()) << "the kit's own groups are not written";

    synth.machine().setChokeGroup (openHat, 0);
    const auto block = saved (synth);
    EXPECT_EQ (chokeAttributes (block), juce::StringArray ({ "choke5=0" }));

    ZumbeloProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.engine.livePads[openHat].chokeGroup.load(), 0);
    EXPECT_EQ (restored.engine.livePads[closedHat].chokeGroup.load(), 1);

    // Back in the kit's group after a restore: the project says so, and reopens that way.
    restored.machine().setChokeGroup (openHat, 1);
    EXPECT_TRUE (chokeAttributes (saved (restored)).isEmpty());
    ZumbeloProcessor reopened;
    const auto again = saved (restored);
    reopened.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (reopened.engine.livePads[openHat].chokeGroup.load(), 1);

    synth.machine().chooseFactoryKit (2);   // another kit brings its own groups back
    EXPECT_EQ (synth.engine.livePads[closedHat].chokeGroup.load(), 0);
}
