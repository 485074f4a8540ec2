// Zumbelo Multi, loaded from its VST3 and its LV2 bundle through JUCE's hosting: the outputs a
// host sees, and that what they carry adds up to what Zumbelo plays.

#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
using e2e::Bundle;
using e2e::Note;

constexpr int numOutputs = 9;
const std::array<const char*, numOutputs> outputNames { "Main", "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };
const std::array<int, 8> padNotes { 36, 38, 40, 41, 43, 45, 47, 48 };

struct Editions
{
    Bundle multi, stereo;
    unsigned outputsOn;   // the outputs a host switches on, a bit each, Main first
};

void PrintTo (const Editions& row, std::ostream* os)
{
    *os << e2e::nameOf (row.multi);
}

const Editions editions[] {
    // A VST3 host lets the user switch single outputs on: here Main, Kick1, Tom1 and OH.
    { { zumbelo::PluginFormat::vst3, ZUMBELO_MULTI_VST3_BUNDLE, true }, e2e::bundles[0], 0b001001011u },
    // An LV2 host connects every port.
    { { zumbelo::PluginFormat::lv2, ZUMBELO_MULTI_LV2_BUNDLE, false }, e2e::bundles[1], 0b111111111u },
};

class HostedMulti : public testing::TestWithParam<Editions>
{
protected:
    /** An instance with pans on both sides, two effect tracks and the master level in use, so
        that every output carries its pads after all they go through. */
    std::unique_ptr<juce::AudioPluginInstance> loadMixed (const Bundle& bundle)
    {
        auto plugin = e2e::load (bundle);

        if (plugin == nullptr)
            return plugin;

        const std::pair<const char*, const char*> settings[] {
            { "pan1", "L60" }, { "pan3", "R80" }, { "pan7", "L100" }, { "level", "0.6" },
            { "rev", "on" }, { "hpf", "on" }, { "ef4", "on" }, { "ef5", "on" },
        };

        for (const auto& [id, value] : settings)
        {
            auto* parameter = zumbelo::findParameter (*plugin, id);
            EXPECT_NE (parameter, nullptr) << id;

            if (parameter != nullptr)
            {
                EXPECT_TRUE (zumbelo::setParameterFromText (*parameter, value).wasOk()) << id;
            }
        }

        e2e::settle (*plugin);
        return plugin;
    }

    static std::vector<Note> notesOf (std::initializer_list<int> pads)
    {
        std::vector<Note> notes;

        for (const auto k : pads)
            notes.push_back ({ 0.05 + 0.07 * k, padNotes[(size_t) k] });

        return notes;
    }

    static bool isOn (int output) { return (GetParam().outputsOn & (1u << output)) != 0; }
};

INSTANTIATE_TEST_SUITE_P (Formats, HostedMulti, testing::ValuesIn (editions),
                          [] (const testing::TestParamInfo<Editions>& row) { return e2e::nameOf (row.param.multi); });

juce::AudioBuffer<float> channelsOf (const juce::AudioBuffer<float>& all, const zumbelo::Output& output)
{
    juce::AudioBuffer<float> part (output.numChannels, all.getNumSamples());

    for (int ch = 0; ch < output.numChannels; ++ch)
        part.copyFrom (ch, 0, all, output.firstChannel + ch, 0, all.getNumSamples());

    return part;
}
}

//==============================================================================
TEST_P (HostedMulti, ShowsNineStereoOutputsNamedAfterThePadsAndAnIdentityOfItsOwn)
{
    const auto plugin = e2e::load (GetParam().multi);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Zumbelo Multi");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), numOutputs);

    for (int bus = 0; bus < numOutputs; ++bus)
    {
        SCOPED_TRACE (outputNames[(size_t) bus]);
        EXPECT_EQ (plugin->getBus (false, bus)->getName(), outputNames[(size_t) bus]);
        EXPECT_EQ (plugin->getBus (false, bus)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
        // A VST3 host switches pads' outputs on when asked; an LV2 host connects every port.
        EXPECT_EQ (plugin->getBus (false, bus)->isEnabledByDefault(), bus == 0 || GetParam().multi.format == zumbelo::PluginFormat::lv2);
    }

    const auto stereo = e2e::load (GetParam().stereo);
    ASSERT_NE (stereo, nullptr);
    const auto multiId = plugin->getPluginDescription(), stereoId = stereo->getPluginDescription();

    if (GetParam().multi.format == zumbelo::PluginFormat::vst3)
        EXPECT_NE (multiId.uniqueId, stereoId.uniqueId) << "the two editions share a VST3 class";
    else
        EXPECT_EQ (multiId.fileOrIdentifier, "https://zumbelo.org/plugins/zumbelo-multi");

    EXPECT_EQ (stereo->getBusCount (false), 1) << "Zumbelo keeps its one output";
}

TEST_P (HostedMulti, EachPadOutputCarriesItsPadAloneAndAllOutputsAddUpToZumbelo)
{
    constexpr double seconds = 1.5;
    const auto everyPad = notesOf ({ 0, 1, 2, 3, 4, 5, 6, 7 });

    auto multi = loadMixed (GetParam().multi);
    ASSERT_NE (multi, nullptr);
    ASSERT_TRUE (zumbelo::enableOutputs (*multi, [] (int bus) { return isOn (bus); }).wasOk());

    const auto outputs = zumbelo::enabledOutputs (*multi);
    ASSERT_EQ (outputs.size(), (size_t) juce::countNumberOfBits (GetParam().outputsOn));
    const auto all = e2e::play (*multi, everyPad, seconds);

    auto zumbelo = loadMixed (GetParam().stereo);
    ASSERT_NE (zumbelo, nullptr);
    const auto expectedSum = e2e::play (*zumbelo, everyPad, seconds);

    juce::AudioBuffer<float> sum (2, all.getNumSamples());
    sum.clear();
    bool anyPadInMain = false;

    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output.name);
        ASSERT_EQ (output.numChannels, 2);
        const auto heard = channelsOf (all, output);

        for (int ch = 0; ch < 2; ++ch)
            sum.addFrom (ch, 0, heard, ch, 0, heard.getNumSamples());

        const auto named = [&output] (const char* name) { return output.name == name; };
        const auto pad = (int) (std::find_if (outputNames.begin(), outputNames.end(), named) - outputNames.begin()) - 1;

        if (pad < 0)
            continue;

        // The pad as Zumbelo plays it alone, with the same pan, effect track and level.
        auto alone = loadMixed (GetParam().stereo);
        ASSERT_NE (alone, nullptr);
        const auto expected = e2e::play (*alone, notesOf ({ pad }), seconds);

        EXPECT_GT (e2e::peak (heard), 0.01f) << "the pad's output is silent";
        EXPECT_LT (e2e::largestDifference (heard, expected), 1.0e-5f) << "the output carries more than its pad";
    }

    for (int pad = 0; pad < 8; ++pad)
        anyPadInMain = anyPadInMain || ! isOn (pad + 1);

    const auto& main = outputs.front();
    ASSERT_EQ (main.name, "Main");
    EXPECT_EQ (e2e::peak (channelsOf (all, main)) > 0.01f, anyPadInMain) << "Main carries the pads without an output of their own";

    EXPECT_LT (e2e::largestDifference (sum, expectedSum), 1.0e-5f) << "the outputs do not add up to Zumbelo's";
    EXPECT_GT (e2e::peak (expectedSum), 0.05f);
}
