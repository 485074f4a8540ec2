// Zumbelo Multi, loaded from its VST3 and its LV2 bundle through JUCE's hosting: the outputs a
// host sees, where each pad plays as the host's outputs and the pad's choice say, and that what
// they carry adds up to what Zumbelo plays.

#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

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
};

void PrintTo (const Editions& row, std::ostream* os)
{
    *os << e2e::nameOf (row.multi);
}

const Editions vst3 { { zumbelo::PluginFormat::vst3, ZUMBELO_MULTI_VST3_BUNDLE, true }, e2e::bundles[0] };
const Editions lv2 { { zumbelo::PluginFormat::lv2, ZUMBELO_MULTI_LV2_BUNDLE, false }, e2e::bundles[1] };
const Editions editions[] { vst3, lv2 };

class HostedMulti : public testing::TestWithParam<Editions> {};

INSTANTIATE_TEST_SUITE_P (Formats, HostedMulti, testing::ValuesIn (editions),
                          [] (const testing::TestParamInfo<Editions>& row) { return e2e::nameOf (row.param.multi); });

/** Where the pads play: the outputs a host switches on, the outputs the pads are sent to, and
    the pads that are then heard alone on their own outputs. */
struct Routing
{
    const char* name;
    Editions editions;
    unsigned outputsOn;                                  // a bit each, Main first
    std::vector<std::pair<int, const char*>> choices;    // pad (1 to 8) and its output as a project saves it; the others on Auto
    unsigned alone;                                      // a bit each, pad 1 first
};

void PrintTo (const Routing& row, std::ostream* os)
{
    *os << row.name;
}

constexpr unsigned everyOutput = 0b111111111u;

const Routing routings[] {
    // A VST3 host lets the user switch single outputs on: here Main, Kick1, Tom1 and OH.
    { "VST3_EveryPadOnAuto", vst3, 0b001001011u, {}, 0b00100101u },
    // Main, Kick1 and Tom1 on: pad 1 sent to Main, pad 2 to its own output, which is off.
    { "VST3_PadsOnMainAndOnAnOutputSwitchedOff", vst3, 0b1011u, { { 1, "main" }, { 2, "own" } }, 0b100u },
    // An LV2 host connects every port: a fresh instance plays in Main, as Zumbelo does.
    { "LV2_EveryPadOnAuto", lv2, everyOutput, {}, 0u },
    { "LV2_Pads1And3OnTheirOwnOutputs", lv2, everyOutput, { { 1, "own" }, { 3, "own" } }, 0b101u },
};

class HostedMultiRouting : public testing::TestWithParam<Routing> {};

INSTANTIATE_TEST_SUITE_P (Routings, HostedMultiRouting, testing::ValuesIn (routings),
                          [] (const testing::TestParamInfo<Routing>& row) { return std::string (row.param.name); });

/** An instance with its pads sent to the outputs chosen, as a project saved so would, and pans on
    both sides, two effect tracks and the master level in use, so that every output carries its
    pads after all they go through. */
std::unique_ptr<juce::AudioPluginInstance> loadMixed (const Bundle& bundle, const std::vector<std::pair<int, const char*>>& choices = {})
{
    auto plugin = e2e::load (bundle);

    if (plugin == nullptr)
        return plugin;

    if (! choices.empty())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto sent = zumbelo::editPluginDocument (state, bundle.format, [&choices] (juce::XmlElement& document)
        {
            for (const auto& [pad, output] : choices)
                document.setAttribute ("output" + juce::String (pad - 1), output);
        });

        EXPECT_TRUE (sent.has_value());

        if (sent.has_value())
            plugin->setStateInformation (sent->getData(), (int) sent->getSize());
    }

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

std::vector<Note> notesOf (const std::vector<int>& pads)
{
    std::vector<Note> notes;

    for (const auto k : pads)
        notes.push_back ({ 0.05 + 0.07 * k, padNotes[(size_t) k] });

    return notes;
}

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

TEST_P (HostedMultiRouting, PadsPlayAloneWhereTheyAreSentAndAllOutputsAddUpToZumbelo)
{
    constexpr double seconds = 1.5;
    const auto& row = GetParam();
    const auto everyPad = notesOf ({ 0, 1, 2, 3, 4, 5, 6, 7 });

    auto multi = loadMixed (row.editions.multi, row.choices);
    ASSERT_NE (multi, nullptr);
    ASSERT_TRUE (zumbelo::enableOutputs (*multi, [&row] (int bus) { return (row.outputsOn & (1u << bus)) != 0; }).wasOk());

    const auto outputs = zumbelo::enabledOutputs (*multi);
    ASSERT_EQ (outputs.size(), (size_t) juce::countNumberOfBits (row.outputsOn));
    const auto all = e2e::play (*multi, everyPad, seconds);

    // Zumbelo playing some of the pads, with the same pans, effect tracks and level.
    const auto zumbeloPlaying = [&row] (const std::vector<int>& pads)
    {
        auto zumbelo = loadMixed (row.editions.stereo);
        return zumbelo != nullptr ? e2e::play (*zumbelo, notesOf (pads), seconds) : juce::AudioBuffer<float>();
    };

    std::vector<int> inMain;

    for (int pad = 0; pad < 8; ++pad)
        if ((row.alone & (1u << pad)) == 0)
            inMain.push_back (pad);

    juce::AudioBuffer<float> sum (2, all.getNumSamples());
    sum.clear();

    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output.name);
        ASSERT_EQ (output.numChannels, 2);
        const auto heard = channelsOf (all, output);

        for (int ch = 0; ch < 2; ++ch)
            sum.addFrom (ch, 0, heard, ch, 0, heard.getNumSamples());

        const auto named = [&output] (const char* name) { return output.name == name; };
        const auto pad = (int) (std::find_if (outputNames.begin(), outputNames.end(), named) - outputNames.begin()) - 1;
        const auto isAlone = pad >= 0 && (row.alone & (1u << pad)) != 0;

        if (pad >= 0 && ! isAlone)
        {
            EXPECT_EQ (e2e::peak (heard), 0.0f) << "the output carries a pad sent elsewhere";
            continue;
        }

        const auto expected = zumbeloPlaying (isAlone ? std::vector<int> { pad } : inMain);
        ASSERT_EQ (expected.getNumSamples(), heard.getNumSamples());
        EXPECT_GT (e2e::peak (expected), 0.01f);
        EXPECT_LT (e2e::largestDifference (heard, expected), 1.0e-5f) << (isAlone ? "the output carries more than its pad"
                                                                                   : "Main carries other than the pads not heard alone");
    }

    const auto expectedSum = zumbeloPlaying ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    EXPECT_LT (e2e::largestDifference (sum, expectedSum), 1.0e-5f) << "the outputs do not add up to Zumbelo's";
    EXPECT_GT (e2e::peak (expectedSum), 0.05f);
}
