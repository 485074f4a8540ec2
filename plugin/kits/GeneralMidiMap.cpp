#include "GeneralMidiMap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace GeneralMidiMap
{
namespace
{
/** A kind of drum: the words that name it (every word of one group, any group) and its General
    MIDI notes, from high to low where it has several. Earlier rows choose first, so "Ride Bell"
    is a bell before it is a ride. */
struct Kind
{
    std::vector<std::vector<const char*>> names;
    std::vector<int> notes;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> table {
        { { { "kick" }, { "kck" }, { "bd" }, { "bass", "drum" } },                                 { 36 } },
        { { { "rim" }, { "side", "stick" }, { "sidestick" }, { "stick" } },                        { 37 } },
        { { { "snare" }, { "snr" }, { "sd" } },                                                    { 38, 40 } },
        { { { "clap" }, { "cp" } },                                                                { 39 } },
        { { { "hat", "pedal" }, { "hh", "pedal" }, { "hihat", "pedal" }, { "hat", "foot" }, { "ph" } }, { 44 } },
        { { { "hat", "open" }, { "hh", "open" }, { "hihat", "open" }, { "oh" }, { "ohh" } },       { 46 } },
        { { { "hat" }, { "hh" }, { "hihat" }, { "ch" }, { "chh" } },                               { 42 } },
        { { { "tom" } },                                                                           { 50, 48, 47, 45, 43, 41 } },
        { { { "ride", "bell" } },                                                                  { 53 } },
        { { { "ride" } },                                                                          { 51, 59 } },
        { { { "splash" } },                                                                        { 55 } },
        { { { "china" } },                                                                         { 52 } },
        { { { "crash" }, { "cymbal" } },                                                           { 49, 57 } },
        { { { "tamb" } },                                                                          { 54 } },
        { { { "cow" } },                                                                           { 56 } },
        { { { "vibra" } },                                                                         { 58 } },
        { { { "bongo" } },                                                                         { 60, 61 } },
        { { { "conga" }, { "cga" } },                                                              { 62, 63, 64 } },
        { { { "timbal" } },                                                                        { 65, 66 } },
        { { { "agogo" } },                                                                         { 67, 68 } },
        { { { "cabasa" } },                                                                        { 69 } },
        { { { "maraca" }, { "shaker" }, { "shake" } },                                             { 70 } },
        { { { "whistle" } },                                                                       { 71, 72 } },
        { { { "guiro" } },                                                                         { 73, 74 } },
        { { { "clave" } },                                                                         { 75 } },
        { { { "wood" }, { "block" } },                                                             { 76, 77 } },
        { { { "cuica" } },                                                                         { 78, 79 } },
        { { { "triangle" } },                                                                      { 81, 80 } },
    };

    return table;
}

constexpr int lowestGeneralMidiNote = 35, highestGeneralMidiNote = 81;

/** A name's words, lower case: split at spaces, punctuation and digits, and where a capital
    follows a small letter, so that "TomHi" is "tom hi" and "Hi-Hat Open" is "hi hat open". */
std::vector<std::string> wordsOf (const std::string& name)
{
    std::vector<std::string> words { std::string() };

    for (size_t i = 0; i < name.size(); ++i)
    {
        const auto c = (unsigned char) name[i];
        const auto startsWord = std::isupper (c) && i > 0 && std::islower ((unsigned char) name[i - 1]);

        if (! std::isalpha (c) || startsWord)
            if (! words.back().empty())
                words.emplace_back();

        if (std::isalpha (c))
            words.back() += (char) std::tolower (c);
    }

    if (words.back().empty())
        words.pop_back();

    return words;
}

/** A short word must be a whole word ("ch", "bd"); a longer one may begin one ("closed"). */
bool hasWord (const std::vector<std::string>& words, const std::string& part)
{
    return std::any_of (words.begin(), words.end(), [&part] (const std::string& word)
    {
        return part.size() <= 2 ? word == part : word.rfind (part, 0) == 0;
    });
}

std::optional<size_t> kindOf (const std::vector<std::string>& words)
{
    for (size_t kind = 0; kind < kinds().size(); ++kind)
        for (const auto& group : kinds()[kind].names)
            if (std::all_of (group.begin(), group.end(), [&words] (const char* part) { return hasWord (words, part); }))
                return kind;

    return std::nullopt;
}

/** Where a name puts a pad among others of its kind: high first, then unnamed or mid, low, floor. */
int heightOf (const std::vector<std::string>& words)
{
    if (hasWord (words, "hi") || hasWord (words, "high"))
        return 0;

    if (hasWord (words, "floor"))
        return 3;

    if (hasWord (words, "lo") || hasWord (words, "low"))
        return 2;

    return 1;
}

/** Which of a kind's available notes (high to low) the i-th of its count pads (high to low)
    takes: spread evenly from the first note to the last. One pad takes the middle note, or the first or the
    last where its name says high or low. */
size_t noteIndex (size_t i, size_t count, size_t available, int height)
{
    if (count == 1)
        return height == 0 ? 0 : height >= 2 ? available - 1 : (available - 1) / 2;

    if (count >= available)
        return i;

    return (2 * i * (available - 1) + count - 1) / (2 * (count - 1));   // i * (available - 1) / (count - 1), rounded
}

/** The nearest note to wanted that no pad holds: first among those no General MIDI drum sound
    uses, then among all; the lower of two equally near. */
int nearestFreeNote (int wanted, const std::array<bool, highestPadNote + 1>& taken)
{
    std::optional<int> best;
    auto rank = [wanted] (int note)
    {
        const auto generalMidi = note >= lowestGeneralMidiNote && note <= highestGeneralMidiNote;
        return std::tuple { generalMidi, std::abs (note - wanted), note };
    };

    for (int note = lowestPadNote; note <= highestPadNote; ++note)
        if (! taken[(size_t) note] && (! best.has_value() || rank (note) < rank (*best)))
            best = note;

    return best.value_or (wanted);   // eight pads never fill 48 notes
}
/** The kind each pad's name says, if any, and where the name puts it among others of its kind. */
struct PadKinds
{
    std::array<std::optional<size_t>, numPads> kind;
    std::array<int, numPads> height {};
};

PadKinds kindsOf (const std::array<std::string, numPads>& padNames)
{
    PadKinds kinds;

    for (size_t k = 0; k < numPads; ++k)
    {
        const auto words = wordsOf (padNames[k]);
        kinds.kind[k] = kindOf (words);
        kinds.height[k] = heightOf (words);
    }

    return kinds;
}

/** Each kind's pads, high to low, take its notes spread over them; pads beyond its notes take
    none. */
std::array<std::optional<int>, numPads> spreadNotes (const PadKinds& pads)
{
    std::array<std::optional<int>, numPads> chosen;

    for (size_t kind = 0; kind < kinds().size(); ++kind)
    {
        std::vector<size_t> ofKind;

        for (size_t k = 0; k < numPads; ++k)
            if (pads.kind[k] == kind)
                ofKind.push_back (k);

        std::stable_sort (ofKind.begin(), ofKind.end(), [&pads] (size_t a, size_t b) { return pads.height[a] < pads.height[b]; });

        const auto& notes = kinds()[kind].notes;
        const auto count = ofKind.size(), available = notes.size();

        for (size_t i = 0; i < std::min (count, available); ++i)
            chosen[ofKind[i]] = notes[noteIndex (i, count, available, pads.height[ofKind[i]])];
    }

    return chosen;
}
} // namespace

std::array<std::optional<int>, numPads> soundNotesFor (const std::array<std::string, numPads>& padNames)
{
    const auto pads = kindsOf (padNames);
    auto notes = spreadNotes (pads);

    for (size_t k = 0; k < numPads; ++k)
        if (! notes[k].has_value() && pads.kind[k].has_value())
            notes[k] = kinds()[*pads.kind[k]].notes.front();

    return notes;
}

std::array<int, numPads> notesFor (const std::array<std::string, numPads>& padNames, const std::array<int, numPads>& currentNotes)
{
    const auto pads = kindsOf (padNames);
    const auto chosen = spreadNotes (pads);
    const auto& kindOfPad = pads.kind;
    std::array<bool, highestPadNote + 1> taken {};

    for (const auto& note : chosen)
        if (note.has_value())
            taken[(size_t) *note] = true;

    // The rest keep their notes where those are free, in pad order, or move to the nearest free one.
    auto result = currentNotes;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (chosen[k].has_value())
        {
            result[k] = *chosen[k];
            continue;
        }

        const auto wanted = kindOfPad[k].has_value() ? kinds()[*kindOfPad[k]].notes.front() : currentNotes[k];
        const auto free = wanted >= lowestPadNote && wanted <= highestPadNote && ! taken[(size_t) wanted] && ! kindOfPad[k].has_value();
        result[k] = free ? wanted : nearestFreeNote (std::clamp (wanted, lowestPadNote, highestPadNote), taken);

        if (result[k] >= lowestPadNote && result[k] <= highestPadNote)
            taken[(size_t) result[k]] = true;
    }

    return result;
}
} // namespace GeneralMidiMap
