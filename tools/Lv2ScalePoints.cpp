// zumbelo-lv2-scalepoints <dsp.ttl>
//
// Puts the scale points of the LV2 description at the real values of their parameters.
//
// JUCE 7.0.5 describes a stepped parameter with its real range (lv2:minimum -6, lv2:maximum 6
// for "Pitch 1") but writes the rdf:value of step i of n as its normalised position i / (n - 1).
// An LV2 host reads those values against the real range, so its menu for "Pitch 1" would put
// "-6" at 0 and "6" at 1. Step i's real value is minimum + i * (maximum - minimum) / (n - 1),
// since all our stepped parameters have linear ranges.
//
// The file is rewritten in place and marked, so running the tool again changes nothing. A
// description that does not look as expected (values not at i / (n - 1), a missing range) stops
// the build rather than being half corrected.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string marker = "# Scale points hold the parameters' real values.";

struct Parameter
{
    std::string name;
    std::optional<double> minimum, maximum;
    std::vector<std::size_t> valueLines;   // the rdf:value lines of its scale points, in order
};

std::optional<double> numberAfter (const std::string& line, const std::string& keyword)
{
    const auto at = line.find (keyword);

    if (at == std::string::npos)
        return {};

    try
    {
        return std::stod (line.substr (at + keyword.size()));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::string formatNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", std::abs (value) < 1.0e-9 ? 0.0 : value);
    return text;
}

std::string indentOf (const std::string& line)
{
    return line.substr (0, line.find_first_not_of (" \t"));
}

/** Rewrites one parameter's scale point lines; returns an error message, or nothing. */
std::optional<std::string> correct (const Parameter& parameter, std::vector<std::string>& lines)
{
    const auto count = parameter.valueLines.size();

    if (count == 0)
        return {};

    if (count < 2 || ! parameter.minimum || ! parameter.maximum)
        return parameter.name + ": scale points without a range";

    for (std::size_t i = 0; i < count; ++i)
    {
        auto& line = lines[parameter.valueLines[i]];
        const auto position = static_cast<double> (i) / static_cast<double> (count - 1);
        const auto written = numberAfter (line, "rdf:value");

        if (! written || std::abs (*written - position) > 1.0e-4)
            return parameter.name + ": scale point " + std::to_string (i) + " is not at its normalised position";

        const auto real = *parameter.minimum + position * (*parameter.maximum - *parameter.minimum);
        line = indentOf (line) + "rdf:value " + formatNumber (real) + " ;";
    }

    return {};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-lv2-scalepoints <dsp.ttl>\n";
        return 2;
    }

    const std::string path = argv[1];
    std::vector<std::string> lines;

    {
        std::ifstream in (path);

        for (std::string line; std::getline (in, line);)
            lines.push_back (line);

        if (lines.empty())
        {
            std::cerr << "zumbelo-lv2-scalepoints: cannot read " << path << "\n";
            return 1;
        }
    }

    if (lines.front() == marker)
        return 0;

    std::vector<Parameter> parameters;

    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (line.rfind ("plug:", 0) == 0)
            parameters.push_back ({ line, {}, {}, {} });
        else if (parameters.empty())
            continue;
        else if (auto minimum = numberAfter (line, "lv2:minimum"))
            parameters.back().minimum = minimum;
        else if (auto maximum = numberAfter (line, "lv2:maximum"))
            parameters.back().maximum = maximum;
        else if (line.find ("rdf:value") != std::string::npos)
            parameters.back().valueLines.push_back (i);
    }

    for (const auto& parameter : parameters)
    {
        if (const auto error = correct (parameter, lines))
        {
            std::cerr << "zumbelo-lv2-scalepoints: " << path << ": " << *error << "\n";
            return 1;
        }
    }

    std::ostringstream text;
    text << marker << "\n";

    for (const auto& line : lines)
        text << line << "\n";

    std::ofstream out (path, std::ios::trunc);
    out << text.str();
    return out.good() ? 0 : 1;
}
