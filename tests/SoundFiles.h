#pragma once

// Sound files and kits written by the tests themselves: tones as WAV or FLAC, files cut short,
// a small Hydrogen kit, and a home of their own, so that the user's kits are never touched.

#include "TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sound_files
{
/** A tone of frequency Hz for seconds, written in the format the file's extension names. */
inline juce::File writeTone (const juce::File& file, double frequency, double seconds = 0.5, double rate = 44100.0,
                             int numChannels = 1, float amplitude = 0.5f)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    const auto numFrames = (int) (seconds * rate);

    juce::AudioBuffer<float> audio (numChannels, numFrames);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            audio.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    auto out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (out.get(), rate, (unsigned int) numChannels, 16, {}, 0));

    if (writer != nullptr)
    {
        out.release();
        writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
    }

    return file;
}

/** The file cut to a fraction of its length, as a copy that stopped half way. */
inline juce::File cutShort (const juce::File& file, double fraction)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    file.replaceWithData (data.getData(), (size_t) ((double) data.getSize() * fraction));
    return file;
}

/** A home of its own for a test: HOME, XDG_DATA_HOME and the Hydrogen kit folders point into a
    fresh folder while it lives; a test's Hydrogen kits go in hydrogenKits. */
struct ScopedHome
{
    ScopedHome()
        : folder (test_home::makeOwnFolder ("zumbelo-sounds-test"))
    {
        folder.getChildFile ("data").createDirectory();
        point ("HOME", folder);
        point ("XDG_DATA_HOME", folder.getChildFile ("data"));
        point ("ZUMBELO_HYDROGEN_KITS", hydrogenKits);
    }

    ~ScopedHome()
    {
        for (const auto& [name, value] : previous)
        {
            if (value.has_value())
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        }

        folder.deleteRecursively();
    }

    juce::File folder;
    juce::File hydrogenKits = folder.getChildFile ("hydrogen-kits");

private:
    void point (const char* name, const juce::File& target)
    {
        const auto* old = getenv (name);
        previous.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        setenv (name, target.getFullPathName().toRawUTF8(), 1);
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> previous;
};

/** One instrument of a Hydrogen kit to write: its layers are tones, each (frequency, min, max). */
struct Instrument
{
    const char* name;
    int midiNote;
    int muteGroup;
    std::vector<std::tuple<double, float, float>> layers;
    double seconds = 0.3;
};

/** A Hydrogen kit in folder, in the layout Hydrogen 1.x writes: layers inside an
    <instrumentComponent>. extraLayerFile names one more layer file, as given. */
inline juce::File writeHydrogenKit (const juce::File& folder, const char* kitName, const std::vector<Instrument>& instruments,
                                    const juce::String& extraLayerFile = {})
{
    folder.createDirectory();
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info xmlns=\"http://www.hydrogen-music.org/drumkit\">\n"
        << " <name>" << kitName << "</name>\n <instrumentList>\n";

    int id = 0;

    for (const auto& instrument : instruments)
    {
        xml << "  <instrument>\n   <id>" << id++ << "</id>\n   <name>" << instrument.name << "</name>\n"
            << "   <gain>1</gain>\n   <muteGroup>" << instrument.muteGroup << "</muteGroup>\n"
            << "   <midiOutNote>" << instrument.midiNote << "</midiOutNote>\n   <instrumentComponent>\n";
        int n = 0;

        for (const auto& [frequency, low, high] : instrument.layers)
        {
            const auto fileName = juce::String (instrument.name).replaceCharacter (' ', '_') + "_" + juce::String (n++) + ".wav";
            writeTone (folder.getChildFile (fileName), frequency, instrument.seconds);
            xml << "    <layer><filename>" << fileName << "</filename><min>" << low << "</min><max>" << high
                << "</max><gain>1</gain></layer>\n";
        }

        if (extraLayerFile.isNotEmpty() && id == 1)
            xml << "    <layer><filename>" << extraLayerFile << "</filename><min>0</min><max>1</max><gain>1</gain></layer>\n";

        xml << "   </instrumentComponent>\n  </instrument>\n";
    }

    xml << " </instrumentList>\n</drumkit_info>\n";
    folder.getChildFile ("drumkit.xml").replaceWithText (xml);
    return folder;
}
}
