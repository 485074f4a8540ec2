/*
 * Builds a pad source from a sample file, and translates source kinds to and from their saved
 * words through one table, so both directions agree.
 */
#include "PadSource.h"

#include <array>

namespace
{
struct KindRow
{
    PadSource::Kind kind;
    const char* name;
};

// Kind::kit has no row, so kindNamed never returns it and kindName falls through to its last line.
constexpr std::array<KindRow, 3> kindTable {{
    { PadSource::Kind::file,     "file" },
    { PadSource::Kind::userKit,  "user" },
    { PadSource::Kind::hydrogen, "hydrogen" },
}};
} // namespace

PadSource PadSource::ofFile (const juce::File& file)
{
    PadSource source;
    source.kind = Kind::file;
    source.location = file.getFullPathName();
    source.name = file.getFileNameWithoutExtension();
    return source;
}

const char* PadSource::kindName (Kind kind)
{
    for (const auto& row : kindTable)
        if (row.kind == kind)
            return row.name;

    return "";
}

std::optional<PadSource::Kind> PadSource::kindNamed (const juce::String& name)
{
    for (const auto& row : kindTable)
        if (name == row.name)
            return row.kind;

    return std::nullopt;
}
