#include "UserSettings.h"

#include <cmath>

namespace
{
constexpr const char* rootTag = "ZumbeloSettings";
constexpr const char* scaleAttribute = "scale";

// A settings file is a few hundred bytes; anything far larger is not ours and is not parsed.
constexpr juce::int64 largestReadableFile = 64 * 1024;

std::unique_ptr<juce::XmlElement> readSettings()
{
    const auto f = UserSettings::file();

    if (! f.existsAsFile() || f.getSize() > largestReadableFile)
        return {};

    // Parsed from text, so that nothing in it can make the parser open other files.
    juce::XmlDocument document (f.loadFileAsString());
    auto xml = document.getDocumentElement();

    // JUCE's parser returns what it could read of a broken file; a complaint is enough to refuse it.
    if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! xml->hasTagName (rootTag))
        return {};

    return xml;
}
} // namespace

juce::File UserSettings::file()
{
    // The XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and is ignored.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto home = juce::File::isAbsolutePath (configured) ? juce::File (configured)
                                                               : juce::File ("~/.config");
    return home.getChildFile ("Zumbelo").getChildFile ("settings.xml");
}

int UserSettings::loadScale()
{
    const auto xml = readSettings();

    if (xml == nullptr)
        return defaultScale;

    // Whole percentages only: "abc", "1.5", "-3" and empty text are not a scale.
    const auto text = xml->getStringAttribute (scaleAttribute).trim();

    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return defaultScale;

    const auto percent = text.getIntValue();

    if (percent < scaleSteps.front() || percent > scaleSteps.back())
        return defaultScale;

    return nearestStep (percent);
}

bool UserSettings::saveScale (int percent)
{
    auto xml = readSettings();

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (rootTag);

    xml->setAttribute (scaleAttribute, nearestStep (percent));

    const auto f = file();
    return f.getParentDirectory().createDirectory().wasOk() && xml->writeTo (f);
}

int UserSettings::nearestStep (double percent)
{
    auto best = scaleSteps.front();

    for (auto step : scaleSteps)
        if (std::abs (percent - step) < std::abs (percent - best))
            best = step;

    return best;
}
