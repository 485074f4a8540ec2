// zumbelo-render: plays a Standard MIDI File through the built plug-in, loaded from its VST3 or
// LV2 bundle the way a DAW loads it, and writes the result as a 24-bit WAV file, or, for the
// multi-output edition, one WAV file per output.

#include "MidiRendering.h"
#include "PluginHost.h"
#include "beats/BeatFitting.h"
#include "kits/GeneralMidiMap.h"
#include "model/NoteName.h"
#include "state/PatternElement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Hosts the plug-in without a window, feeds it MIDI events or a number of bars under a moving
// transport, and saves what it plays as WAV files. parseCommandLine turns the arguments into one
// Options, and run loads the plug-in and passes both through a chain of steps, most of which take
// the plug-in's state, edit its XML and give it back. Their order counts: sounds come before the
// notes and beats that read the pads' names, and parameters come last. renderToWav then writes
// temporary files and swaps them in at the end. Any step can stop the run by throwing a Failure,
// which main prints.
const char* const usage =
    "usage: zumbelo-render [options] <input.mid> <output.wav>\n"
    "       zumbelo-render [options] --stems DIR <input.mid>\n"
    "       zumbelo-render [options] --bars N <output.wav>\n"
    "       zumbelo-render [options] --bars N --stems DIR\n"
    "\n"
    "Plays a Standard MIDI File (type 0 or 1) through the Zumbelo plug-in and writes a 24-bit WAV.\n"
    "The plug-in sees a playing transport with the file's tempo and time signature, so that its\n"
    "sequencer plays along; the transport stops after the last event (or bar), for the tail.\n"
    "\n"
    "  --format FORMAT       vst3, lv2 or clap (default: from --plugin's extension, else vst3)\n"
    "  --plugin BUNDLE       plug-in bundle or .clap file (default: ~/.vst3/Zumbelo.vst3,\n"
    "                        ~/.lv2/Zumbelo.lv2 or ~/.clap/Zumbelo.clap; with --stems, Zumbelo Multi's)\n"
    "  --stems DIR           switch every output of the plug-in on, send every pad to its own output\n"
    "                        and write each output to DIR/<output>.wav: Zumbelo Multi writes one file\n"
    "                        per pad (Kick1.wav ...) and Main.wav, silent unless --output sends pads there\n"
    "  --rate HZ             sample rate (default 48000)\n"
    "  --block N             block size in samples (default 256)\n"
    "  --tail SECONDS        time rendered after the last MIDI event (default 2)\n"
    "  --kit N|NAME          play factory kit N (2 to 35, as numbered in the kit menu), or the\n"
    "                        user or Hydrogen kit of that name, as the kit menu shows it\n"
    "  --sample PAD=FILE     play an audio file on pad 1-8 (repeatable), e.g. --sample 1=kick.wav\n"
    "  --choke PAD=GROUP     put pad 1-8 in choke group 1-4, or 0 for none (repeatable),\n"
    "                        e.g. --choke 6=1 --choke 7=1\n"
    "  --gm-notes            give every pad the General MIDI drum note of its sound (after --kit),\n"
    "                        as the note menu's \"All pads to General MIDI notes\" does\n"
    "  --output PAD=main|own|auto  play pad 1-8 of Zumbelo Multi in Main, on its own output, or where\n"
    "                        the host's outputs say (repeatable), e.g. --output 1=own\n"
    "  --set ID=VALUE        set a parameter by identifier, e.g. --set pitch2=3 --set ef3=on (repeatable)\n"
    "  --state FILE          load a saved plug-in state before the --set values\n"
    "  --save-state FILE     write the plug-in's state after rendering\n"
    "  --bars N              render N bars of the sequencer without a MIDI file\n"
    "  --bpm BPM             the tempo (default 120, or --beat's) where there is no MIDI file or it\n"
    "                        sets none\n"
    "  --beat STYLE/NAME     put a factory beat into the pattern, each part on the pad whose sound\n"
    "                        plays it (after --kit), e.g. --beat \"House/Main\"; switches the\n"
    "                        sequencer on; --pattern rows go on top of it\n"
    "  --beats               list the factory beats, one STYLE/NAME a line\n"
    "  --chain PxB,...       play a chain of patterns in place of one: pattern P (1-16) for B bars\n"
    "                        (1-64), up to 64 entries, e.g. --chain 1x4,2x3,5x1; switches the\n"
    "                        sequencer and its chain on\n"
    "  --chain-end loop|hold at the chain's end, start again or keep playing its last entry\n"
    "                        (default loop)\n"
    "  --humanize VEL,MS     humanize every pattern the render plays: velocities spread by up to\n"
    "                        VEL % (0-25) either way, hits up to MS milliseconds (0-20) late\n"
    "  --pattern PAD=STEPS   give pad 1-8 a row of steps in the pattern (repeatable): x on at\n"
    "                        velocity 100, X an accent at 127, . off; the row is as long as STEPS\n"
    "                        (1 to 64), e.g. --pattern 1=x...x...x...x...; switches the sequencer on\n"
    "  --swing PERCENT       the pattern's swing, 50 (none) to 75\n"
    "  --pattern-number N    the pattern (1-16) that --beat, --pattern and --swing write and that plays\n"
    "                        (default: the one the state plays)\n"
    "  --quiet               no progress bar and no summary (the bar is drawn only on a terminal)\n"
    "  --help                show this text\n";

/** A reason to stop, reported as one line. */
struct Failure
{
    juce::String message;
    // 1 is for trouble while running and 2 for a wrong command line. 0 marks text the user asked
    // for, which main prints on stdout without the program's name.
    int exitCode = 1;
};

// Everything the command line asked for, filled by parseCommandLine and only read afterwards. A
// default File, an empty list, a null pointer or an optional without a value means the option was
// not given, and the step that handles it then leaves the plug-in's state as it is.
struct Options
{
    juce::File midiFile, outputFile, stemsDirectory, stateFile, saveStateFile, bundle;
    zumbelo::PluginFormat format = zumbelo::PluginFormat::vst3;
    double sampleRate = 48000.0;
    int blockSize = 256;
    double tail = 2.0;
    int kit = 0;   // 0 keeps the kit the state names
    juce::String kitName;   // a user or Hydrogen kit
    // Pads are counted from 1 here, as on the command line. The state's attributes count from 0,
    // so the steps that write them subtract one.
    std::vector<std::pair<int, juce::File>> samples;   // pad 1-8, file
    std::vector<std::pair<int, int>> chokeGroups;   // pad 1-8, group 0-4
    std::vector<std::pair<int, juce::String>> outputs;   // pad 1-8, its output's word in the state
    std::vector<std::pair<juce::String, juce::String>> settings;
    bool quiet = false;
    bool generalMidiNotes = false;

    // The sequencer: the transport's tempo and length, and the rows, swing and number of the pattern.
    double bpm = 120.0;
    // Tells an explicit --bpm 120 from the default of the same value, so that a beat's own tempo
    // is used only where none was given.
    bool bpmGiven = false;
    int bars = 0;   // 0: as long as the MIDI file
    // Not owned: it points at the beat that findBeat returned.
    const beats::Beat* beat = nullptr;
    std::vector<std::pair<int, int>> chain;   // pattern 1-16, bars 1-64
    // Without a value, the chain keeps the ending the state gives it.
    std::optional<bool> chainLoops;
    std::optional<std::pair<int, int>> humanize;   // velocity spread %, timing spread ms
    std::vector<std::pair<int, juce::String>> patternRows;   // pad 1-8, steps
    std::optional<int> swing, patternNumber;

    // Decides whether applySettings switches the sequencer on. --humanize is not counted, so on
    // its own it leaves the sequencer as the state has it.
    bool editsPattern() const   { return beat != nullptr || ! patternRows.empty() || swing.has_value() || patternNumber.has_value() || playsChain(); }
    // --chain-end alone counts too: it plays the chain already in the state, with the ending asked
    // for.
    bool playsChain() const     { return ! chain.empty() || chainLoops.has_value(); }
};

//==============================================================================
double parseNumber (const juce::String& option, const juce::String& text, double lowest, double highest)
{
    const auto trimmed = text.trim();

    // The characters are checked as well as the range because getDoubleValue reads "12k" as 12 and
    // "abc" as 0, which could pass as real values. Both limits are themselves allowed.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("+-.0123456789eE")
        || trimmed.getDoubleValue() < lowest || trimmed.getDoubleValue() > highest)
        throw Failure { option + " needs a number from " + juce::String (lowest) + " to " + juce::String (highest)
                            + ", not '" + text + "'", 2 };

    return trimmed.getDoubleValue();
}

// Takes digits only, so "-1", "+3" and "4.0" are refused even where their value would lie in the
// range. Spaces around the number are dropped first.
int parseWholeNumber (const juce::String& option, const juce::String& text, int lowest, int highest)
{
    const auto trimmed = text.trim();

    // Nine digits, at most 999999999, fit a 32-bit int; ten might not, and could wrap into the
    // allowed range.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < lowest || trimmed.getIntValue() > highest)
        throw Failure { option + " needs a whole number from " + juce::String (lowest) + " to " + juce::String (highest)
                            + ", not '" + text + "'", 2 };

    return trimmed.getIntValue();
}

/** The factory beats, one STYLE/NAME a line. */
juce::String beatList()
{
    juce::String list;

    for (const auto& beat : beats::factoryBeats())
        list << beat.path() << "\n";

    return list;
}

// A relative path is taken from the current directory, while getChildFile returns an absolute one
// as it is. Building a juce::File straight from a relative path is not allowed.
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

// Goes through the arguments once, then settles what depends on several of them, so options may
// come in any order. A repeatable option adds to its list; for the others the last one given
// counts. Each value is checked as it is read, before any plug-in is loaded.
Options parseCommandLine (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;
    // Format and bundle stay optional until the loop is done, because the default of each depends
    // on whether the other was given.
    std::optional<zumbelo::PluginFormat> format;
    std::optional<juce::File> bundle;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Throwing ends the parsing at once, so help is shown even where a required file is
        // missing.
        if (arg == "--help" || arg == "-h")
            throw Failure { usage, 0 };

        if (arg == "--quiet" || arg == "-q")
        {
            options.quiet = true;
            continue;
        }

        if (arg == "--gm-notes")
        {
            options.generalMidiNotes = true;
            continue;
        }

        if (arg == "--beats")
            throw Failure { beatList(), 0 };

        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }

        // Only the first equals sign splits, so --sample=1=kick.wav becomes the name --sample and
        // the value 1=kick.wav.
        const auto hasValue = arg.contains ("=");   // --rate=44100 as well as --rate 44100
        const auto name = hasValue ? arg.upToFirstOccurrenceOf ("=", false, false) : arg;

        if (! hasValue && i + 1 >= args.size())
            throw Failure { name + " needs a value", 2 };

        // Stepping i forward uses up the next argument, so that the loop does not take it for a
        // file name or an option. The check above makes sure there is one.
        const auto value = hasValue ? arg.fromFirstOccurrenceOf ("=", false, false) : args[++i];

        if (name == "--format")
        {
            format = zumbelo::formatFromName (value);

            if (! format.has_value())
                throw Failure { "unknown format '" + value + "' (vst3, lv2 or clap)", 2 };
        }
        else if (name == "--plugin")      bundle = fileArgument (value);
        else if (name == "--rate")        options.sampleRate = parseNumber (name, value, 8000.0, 384000.0);
        else if (name == "--block")       options.blockSize = (int) parseNumber (name, value, 1.0, 8192.0);
        else if (name == "--tail")        options.tail = parseNumber (name, value, 0.0, 3600.0);
        else if (name == "--kit" && value.trim().containsOnly ("0123456789.+-"))   // a number, or a mistyped one
                                          options.kit = parseWholeNumber (name, value, 2, 35);
        else if (name == "--kit")         options.kitName = value.trim();
        else if (name == "--sample")
        {
            if (! value.contains ("="))
                throw Failure { "--sample needs PAD=FILE, not '" + value + "'", 2 };

            // The path is all that follows the first equals sign, so it may contain others:
            // 1=a=b.wav puts a=b.wav on pad 1.
            const auto file = fileArgument (value.fromFirstOccurrenceOf ("=", false, false));

            if (! file.existsAsFile())
                throw Failure { "--sample: no file " + file.getFullPathName(), 2 };

            options.samples.emplace_back (parseWholeNumber ("--sample's pad", value.upToFirstOccurrenceOf ("=", false, false), 1, 8), file);
        }
        else if (name == "--choke")
        {
            if (! value.contains ("="))
                throw Failure { "--choke needs PAD=GROUP, not '" + value + "'", 2 };

            options.chokeGroups.emplace_back (parseWholeNumber ("--choke's pad", value.upToFirstOccurrenceOf ("=", false, false), 1, 8),
                                              parseWholeNumber ("--choke's group", value.fromFirstOccurrenceOf ("=", false, false), 0, 4));
        }
        else if (name == "--pattern")
        {
            const auto steps = value.fromFirstOccurrenceOf ("=", false, false).trim();

            // Case matters here, as x and X stand for different velocities, so the steps are not
            // lowered.
            if (! value.contains ("=") || steps.isEmpty() || steps.length() > 64 || ! steps.containsOnly ("xX."))
                throw Failure { "--pattern needs PAD=STEPS, 1 to 64 of x, X and ., not '" + value + "'", 2 };

            options.patternRows.emplace_back (parseWholeNumber ("--pattern's pad", value.upToFirstOccurrenceOf ("=", false, false), 1, 8), steps);
        }
        else if (name == "--bars")        options.bars = parseWholeNumber (name, value, 1, 10000);
        else if (name == "--bpm")
        {
            options.bpm = parseNumber (name, value, 20.0, 300.0);
            options.bpmGiven = true;
        }
        else if (name == "--chain")
        {
            // A second --chain replaces the first rather than adding to it.
            options.chain.clear();

            for (const auto& entry : juce::StringArray::fromTokens (value, ",", {}))
            {
                // The size is tested before an entry is added, so the 64th still gets in and the
                // 65th is refused.
                if (! entry.containsChar ('x') || options.chain.size() >= 64)
                    throw Failure { "--chain needs up to 64 entries PATTERNxBARS, e.g. 1x4,2x3, not '" + value + "'", 2 };

                options.chain.emplace_back (parseWholeNumber ("--chain's pattern", entry.upToFirstOccurrenceOf ("x", false, false), 1, 16),
                                            parseWholeNumber ("--chain's bars", entry.fromFirstOccurrenceOf ("x", false, false), 1, 64));
            }
        }
        else if (name == "--humanize")
        {
            if (! value.containsChar (','))
                throw Failure { "--humanize needs VEL,MS, e.g. 10,5, not '" + value + "'", 2 };

            options.humanize = std::pair { parseWholeNumber ("--humanize's velocity spread", value.upToFirstOccurrenceOf (",", false, false), 0, 25),
                                           parseWholeNumber ("--humanize's timing spread", value.fromFirstOccurrenceOf (",", false, false), 0, 20) };
        }
        else if (name == "--chain-end")
        {
            if (value != "loop" && value != "hold")
                throw Failure { "--chain-end needs loop or hold, not '" + value + "'", 2 };

            options.chainLoops = value == "loop";
        }
        else if (name == "--beat")
        {
            options.beat = beats::findBeat (value.toStdString());

            if (options.beat == nullptr)
                throw Failure { "no factory beat '" + value + "' (see --beats)", 2 };
        }
        else if (name == "--swing")       options.swing = parseWholeNumber (name, value, 50, 75);
        else if (name == "--pattern-number") options.patternNumber = parseWholeNumber (name, value, 1, 16);
        else if (name == "--output")
        {
            // Lowered before it is compared, so OWN works as well. The word is kept in the form
            // chooseSounds writes into the state.
            const auto choice = value.fromFirstOccurrenceOf ("=", false, false).trim().toLowerCase();

            if (! value.contains ("=") || ! juce::StringArray { "main", "own", "auto" }.contains (choice))
                throw Failure { "--output needs PAD=main, PAD=own or PAD=auto, not '" + value + "'", 2 };

            options.outputs.emplace_back (parseWholeNumber ("--output's pad", value.upToFirstOccurrenceOf ("=", false, false), 1, 8),
                                          choice);
        }
        else if (name == "--stems")       options.stemsDirectory = fileArgument (value);
        else if (name == "--state")       options.stateFile = fileArgument (value);
        else if (name == "--save-state")  options.saveStateFile = fileArgument (value);
        else if (name == "--set")
        {
            if (! value.contains ("="))
                throw Failure { "--set needs ID=VALUE, not '" + value + "'", 2 };

            options.settings.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
        {
            throw Failure { "unknown option " + name + " (see --help)", 2 };
        }
    }

    // Done after the loop, so that --bpm wins over the beat's tempo whichever of the two comes
    // first.
    if (options.beat != nullptr && ! options.bpmGiven)
        options.bpm = options.beat->tempo;

    const auto stems = options.stemsDirectory != juce::File();
    // --bars accepts nothing below 1, so 0 can only mean that it was not given and a MIDI file has
    // to be.
    const auto midi = options.bars == 0;

    // This and the next two checks settle how many file names are left: none with --bars and
    // --stems, one with either of them, two with neither. The indexing below relies on it.
    if (! midi && positional.size() != (stems ? 0 : 1))
        throw Failure { stems ? "with --bars and --stems, expected no other file (see --help)"
                              : "with --bars, expected only an output WAV file (see --help)", 2 };

    if (midi && stems && positional.size() != 1)
        throw Failure { "with --stems, expected only an input MIDI file (see --help)", 2 };

    if (midi && ! stems && positional.size() != 2)
        throw Failure { "expected an input MIDI file and an output WAV file (see --help)", 2 };

    options.midiFile = midi ? fileArgument (positional[0]) : juce::File();
    // The output follows the MIDI file where there is one and is otherwise the only name.
    options.outputFile = stems ? juce::File() : fileArgument (positional[midi ? 1 : 0]);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto installed = juce::String (stems ? "Zumbelo Multi" : "Zumbelo");
    // --format comes first, then the extension of --plugin's bundle, then VST3. So --plugin X.lv2
    // loads as LV2 unless --format says otherwise.
    options.format = format.value_or (bundle.has_value() ? zumbelo::formatOfBundle (*bundle).value_or (zumbelo::PluginFormat::vst3)
                                                         : zumbelo::PluginFormat::vst3);
    // The format's name in small letters serves as both the hidden folder and the extension: lv2
    // gives .lv2/Zumbelo.lv2 in the home directory.
    const auto folder = zumbelo::formatName (options.format).toLowerCase();
    options.bundle = bundle.value_or (home.getChildFile ("." + folder + "/" + installed + "." + folder));
    return options;
}

//==============================================================================
juce::MemoryBlock readState (const juce::File& file)
{
    juce::MemoryBlock state;

    // An empty file is refused too, because run takes an empty block to mean that no state was
    // given.
    if (! file.existsAsFile() || ! file.loadFileAsData (state) || state.isEmpty())
        throw Failure { "cannot read the state file " + file.getFullPathName() };

    return state;
}

/** The plug-in's own document, as its state holds it. */
juce::XmlElement pluginDocument (juce::AudioProcessor& plugin, zumbelo::PluginFormat format)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    juce::XmlElement copy ("none");
    // The edit changes nothing and its result is dropped; it serves only to copy the document out.
    // If the callback is not run, the caller gets the bare "none" element, in which every
    // attribute is missing.
    zumbelo::editPluginDocument (state, format, [&copy] (juce::XmlElement& document) { copy = document; });
    return copy;
}

/** The outputs the pads are sent to, by pad (1 to 8): with --stems every pad to its own, then
    each --output in turn. Zumbelo, with its one output, has no outputs to send pads to. */
std::map<int, juce::String> padOutputs (const juce::AudioProcessor& plugin, const Options& options)
{
    std::map<int, juce::String> outputs;

    // The argument false asks for output buses rather than inputs.
    if (plugin.getBusCount (false) < 2)
    {
        // Only an explicit --output is an error here. --stems with a single output goes on, with
        // no pad to send anywhere.
        if (! options.outputs.empty())
            throw Failure { "--output needs Zumbelo Multi: this plug-in has one output" };

        return outputs;
    }

    if (options.stemsDirectory != juce::File())
        for (int pad = 1; pad <= 8; ++pad)
            outputs[pad] = "own";

    // These replace what --stems set, so --stems DIR --output 1=main leaves pad 1 in Main and the
    // other seven on their own outputs. For a pad named twice, the last one counts.
    for (const auto& [pad, output] : options.outputs)
        outputs[pad] = output;

    return outputs;
}

/** Loads a kit, samples, choke groups and the pads' outputs the way a project saved so would:
    through the plug-in's own state ("reskit" or "loadKit", "src0" and "path0" for a file on pad 1,
    "choke0", "output0"). The kit comes first, as it brings its own groups; the plug-in reads the
    files while it restores. */
void chooseSounds (juce::AudioProcessor& plugin, const Options& options)
{
    // Worked out before the early return, so that an --output this plug-in cannot follow is
    // reported even when no other sound option is given.
    const auto outputs = padOutputs (plugin, options);

    if (options.kit == 0 && options.kitName.isEmpty() && options.samples.empty() && options.chokeGroups.empty() && outputs.empty())
        return;

    // Prepared first, the plug-in reads the files at the rate it renders, as it restores.
    if (options.kitName.isNotEmpty() || ! options.samples.empty())
        plugin.prepareToPlay (options.sampleRate, options.blockSize);

    juce::MemoryBlock state;
    // Starting from the current state keeps what --state restored, as setStateInformation below is
    // given a whole state and not just the changes. The other steps that edit the state work the
    // same way.
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, options.format, [&options, &outputs] (juce::XmlElement& document)
    {
        if (options.kit != 0)
            document.setAttribute ("reskit", options.kit);

        if (options.kitName.isNotEmpty())
            document.setAttribute ("loadKit", options.kitName);

        for (const auto& [pad, file] : options.samples)
        {
            // Pad 1 becomes key 0, so its attributes are src0, path0 and inst0.
            const auto key = juce::String (pad - 1);
            document.setAttribute ("src" + key, "file");
            document.setAttribute ("path" + key, file.getFullPathName());
            // The file's name becomes the pad's name, which useGeneralMidiNotes and writeBeat
            // later read to tell which sound the pad has.
            document.setAttribute ("inst" + key, file.getFileNameWithoutExtension());

            // These belong to the sound the pad had before. An old size would also defeat the
            // check at the end of this method, which takes a size as proof that the new file was
            // read.
            for (const auto* other : { "part", "size", "sum" })
                document.removeAttribute (other + key);
        }

        for (const auto& [pad, group] : options.chokeGroups)
            document.setAttribute ("choke" + juce::String (pad - 1), group);

        // A pad on its automatic output saves no attribute.
        for (const auto& [pad, output] : outputs)
        {
            // Removed first in every case, so that "auto" also clears an output the loaded state
            // had set.
            document.removeAttribute ("output" + juce::String (pad - 1));

            if (output != "auto")
                document.setAttribute ("output" + juce::String (pad - 1), output);
        }
    });

    if (! edited.has_value())
        throw Failure { "the plug-in's state holds no kit to change" };

    plugin.setStateInformation (edited->getData(), (int) edited->getSize());

    // What the plug-in could not play, it does not pretend to: a file it read has a size.
    const auto document = pluginDocument (plugin, options.format);

    // The state is read back because setStateInformation returns nothing that would tell whether
    // the kit was found. The name has to match exactly, including its case.
    if (options.kitName.isNotEmpty() && document.getStringAttribute ("disKit") != options.kitName)
        throw Failure { "no user or Hydrogen kit named '" + options.kitName + "'" };

    for (const auto& [pad, file] : options.samples)
        if (! document.hasAttribute ("size" + juce::String (pad - 1)))
            throw Failure { "pad " + juce::String (pad) + " cannot play " + file.getFullPathName()
                                + " (not audio, damaged, empty or larger than 100 MB)" };
}

/** Gives the pads the General MIDI notes of the sounds their names say, the way a project saved
    so would: through the pads' notes and note names in the plug-in's own state ("note0", "tec0"). */
void useGeneralMidiNotes (juce::AudioProcessor& plugin, const Options& options)
{
    if (! options.generalMidiNotes)
        return;

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, options.format, [] (juce::XmlElement& document)
    {
        // The names and notes of all pads are gathered before any is changed, since notesFor
        // chooses for the whole set at once.
        std::array<std::string, GeneralMidiMap::numPads> names;
        std::array<int, GeneralMidiMap::numPads> notes {};

        for (size_t k = 0; k < names.size(); ++k)
        {
            // Names come from the kit or from --sample, so this step has to run after
            // chooseSounds.
            names[k] = document.getStringAttribute ("inst" + juce::String (k)).toStdString();
            notes[k] = document.getIntAttribute ("note" + juce::String (k));
        }

        const auto chosen = GeneralMidiMap::notesFor (names, notes);

        for (size_t k = 0; k < names.size(); ++k)
        {
            document.setAttribute ("note" + juce::String (k), chosen[k]);
            // The note's number and its written name are stored side by side and have to be
            // changed together.
            document.setAttribute ("tec" + juce::String (k), juce::String (noteName (chosen[k])));
        }
    });

    if (! edited.has_value())
        throw Failure { "the plug-in's state holds no pads to give notes" };

    plugin.setStateInformation (edited->getData(), (int) edited->getSize());
}

/** The pattern's row for a pad as the state writes it: velocities, 0 for off. */
juce::String rowSteps (const juce::String& steps)
{
    juce::StringArray velocities;

    // For example, "x..X" becomes "100 0 0 127". Any other character would count as off, but
    // parseCommandLine lets only x, X and the dot through.
    for (const auto c : steps)
        velocities.add (c == 'X' ? "127" : c == 'x' ? "100" : "0");

    return velocities.joinIntoString (" ");
}

/** The pattern --pattern-number names, or the one the state plays. */
int patternNumberOf (juce::AudioProcessor& plugin, const Options& options)
{
    // Both writeBeat and writePattern ask here, so --beat and --pattern land in the same pattern
    // and the rows can go on top of the beat.
    if (options.patternNumber.has_value())
        return *options.patternNumber;

    // A parameter's value is normalised from 0 to 1, so the number is read from its displayed
    // text. This happens before applySettings, so a --set of the pattern has no effect on the
    // choice.
    if (auto* playing = zumbelo::findParameter (plugin, "pattern"))
        return playing->getText (playing->getValue(), 16).getIntValue();

    return 1;
}

/** Edits the state's "Patterns" element, made where the state holds none. */
void editPatterns (juce::AudioProcessor& plugin, const Options& options, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, options.format, [&edit] (juce::XmlElement& document)
    {
        // The element is edited in place, inside the document that goes back to the plug-in. One
        // made here belongs to the document, which deletes it.
        auto* patterns = document.getChildByName ("Patterns");
        edit (patterns != nullptr ? *patterns : *document.createNewChildElement ("Patterns"));
    });

    if (! edited.has_value())
        throw Failure { "the plug-in's state holds no patterns to change" };

    plugin.setStateInformation (edited->getData(), (int) edited->getSize());
}

/** Puts --beat into the pattern, each role on the pad whose sound its name says, the way the
    pattern menu's "Factory beats" does: through the plug-in's own state. */
void writeBeat (juce::AudioProcessor& plugin, const Options& options)
{
    if (options.beat == nullptr)
        return;

    // Read afresh from the plug-in rather than from the options, so the names include those that
    // --kit, --sample or --state brought in.
    const auto document = pluginDocument (plugin, options.format);
    beats::PadNames names;

    for (size_t k = 0; k < names.size(); ++k)
        names[k] = document.getStringAttribute ("inst" + juce::String (k)).toStdString();

    const auto pattern = beats::patternFor (*options.beat, names);
    const auto number = patternNumberOf (plugin, options);

    editPatterns (plugin, options, [&] (juce::XmlElement& patterns)
    {
        // Removes every element with this number, not just the first, so that the beat is the only
        // pattern left under it. The other patterns stay.
        while (auto* old = patterns.getChildByAttribute ("number", juce::String (number)))
            patterns.removeChildElement (old, true);

        PatternElement::write (pattern, number, patterns);
    });
}

/** Writes --pattern's rows and --swing into the pattern --pattern-number names, or the one the
    state plays, the way a project saved so would: through the plug-in's own state. */
void writePattern (juce::AudioProcessor& plugin, const Options& options)
{
    if (options.patternRows.empty() && ! options.swing.has_value())
        return;

    const auto number = patternNumberOf (plugin, options);

    editPatterns (plugin, options, [&] (juce::XmlElement& patterns)
    {
        // An existing pattern is added to rather than replaced: the rows of pads not named here
        // stay, among them those writeBeat has just written.
        auto* pattern = patterns.getChildByAttribute ("number", juce::String (number));

        if (pattern == nullptr)
        {
            pattern = patterns.createNewChildElement ("Pattern");
            pattern->setAttribute ("number", number);
        }

        // Swing alone is enough to get here, in which case the rows are left as they are.
        if (options.swing.has_value())
            pattern->setAttribute ("swing", *options.swing);

        for (const auto& [pad, steps] : options.patternRows)
        {
            // Clears the pad's old row before the new one goes in. If --pattern names a pad twice,
            // the second row also removes the first, so the last one plays.
            while (auto* old = pattern->getChildByAttribute ("pad", juce::String (pad)))
                pattern->removeChildElement (old, true);

            auto* row = pattern->createNewChildElement ("Row");
            row->setAttribute ("pad", pad);
            // Each row carries its own length, so pads may have rows of different lengths: x...
            // gives 4 while another pad has 16.
            row->setAttribute ("length", steps.length());
            row->setAttribute ("steps", rowSteps (steps));
        }
    });
}

/** Sets --humanize on every pattern the state holds, as the pattern menu sets it. */
void writeHumanize (juce::AudioProcessor& plugin, const Options& options)
{
    if (! options.humanize.has_value())
        return;

    editPatterns (plugin, options, [&options] (juce::XmlElement& patterns)
    {
        // Only patterns already in the state are reached, so this has to come after writeBeat and
        // writePattern, which may add one. --humanize 10,5 is stored as "10 5".
        for (auto* pattern : patterns.getChildWithTagNameIterator ("Pattern"))
            pattern->setAttribute ("humanize", juce::String (options.humanize->first) + " " + juce::String (options.humanize->second));
    });
}

/** Writes --chain and --chain-end as the plug-in's state holds a chain. */
void writeChain (juce::AudioProcessor& plugin, const Options& options)
{
    if (! options.playsChain())
        return;

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, options.format, [&options] (juce::XmlElement& document)
    {
        auto* chain = document.getChildByName ("Chain");

        if (chain == nullptr)
            chain = document.createNewChildElement ("Chain");

        if (options.chainLoops.has_value())
        {
            // Looping is stored as the absence of the attribute, so "loop" just removes it and
            // "hold" puts it back.
            chain->removeAttribute ("end");

            if (! *options.chainLoops)
                chain->setAttribute ("end", "hold");
        }

        if (! options.chain.empty())
        {
            // The new entries replace the old list. This clears child elements only, so the "end"
            // attribute set above survives. With --chain-end alone the block is skipped and the
            // old entries play.
            chain->deleteAllChildElements();

            for (const auto& [pattern, bars] : options.chain)
            {
                auto* entry = chain->createNewChildElement ("Entry");
                entry->setAttribute ("pattern", pattern);
                entry->setAttribute ("bars", bars);
            }
        }
    });

    if (! edited.has_value())
        throw Failure { "the plug-in's state holds no chain to change" };

    plugin.setStateInformation (edited->getData(), (int) edited->getSize());
}

void applySettings (juce::AudioProcessor& plugin, const Options& options)
{
    // The pattern options switch the sequencer on and choose their pattern; a --set may still
    // say otherwise.
    auto settings = options.settings;

    // Put at the front so that the user's own settings, applied later, win: --beat with --set
    // seq=off leaves the sequencer off.
    if (options.editsPattern())
        settings.insert (settings.begin(), { "seq", "on" });

    if (options.playsChain())
        settings.insert (settings.begin(), { "chain", "on" });

    // With all three inserted, the order is pattern, chain, seq and then each --set as given on
    // the command line.
    if (options.patternNumber.has_value())
        settings.insert (settings.begin(), { "pattern", juce::String (*options.patternNumber) });

    for (const auto& [id, value] : settings)
    {
        // Identifiers can be checked only now, as the parameters belong to the loaded plug-in. An
        // unknown one ends the run before any output file is opened.
        auto* parameter = zumbelo::findParameter (plugin, id);

        if (parameter == nullptr)
            throw Failure { "unknown parameter '" + id + "'" };

        if (const auto result = zumbelo::setParameterFromText (*parameter, value); result.failed())
            throw Failure { id + ": " + result.getErrorMessage() };
    }
}

/** Sends what is written on stderr to /dev/null while it lives. */
class ScopedSilentStderr
{
public:
    ScopedSilentStderr()
    {
        // Text still in the buffer was written before the silence began, so it is sent to the real
        // stderr first.
        std::fflush (stderr);
        // A second descriptor for the real stderr, kept so that the destructor can put it back.
        // Working on descriptors also silences C libraries, which a change to std::cerr alone
        // would not.
        saved = dup (STDERR_FILENO);

        if (const auto nowhere = open ("/dev/null", O_WRONLY); nowhere >= 0)
        {
            dup2 (nowhere, STDERR_FILENO);
            // stderr now refers to /dev/null by itself, so this descriptor is no longer needed and
            // would otherwise stay open.
            close (nowhere);
        }
    }

    ~ScopedSilentStderr()
    {
        // What is still buffered belongs to the silent time, so it is flushed to /dev/null before
        // the real stderr returns.
        std::fflush (stderr);

        if (saved >= 0)
        {
            dup2 (saved, STDERR_FILENO);
            close (saved);
        }
    }

private:
    int saved = -1;

    // A copy would restore and close the same descriptor a second time.
    JUCE_DECLARE_NON_COPYABLE (ScopedSilentStderr)
};

/** A one-line bar on stderr, redrawn when it grows. It is drawn only when stderr is a terminal:
    in a log or a pipe each redraw would stay as a line of its own. */
class ProgressBar
{
public:
    explicit ProgressBar (bool shownToUse) : shown (shownToUse) {}

    void update (double fraction)
    {
        const auto percent = (int) (fraction * 100.0);

        // Blocks are far more frequent than whole percents, so most calls end here and the
        // terminal is written to about a hundred times at most.
        if (! shown || percent == drawn)
            return;

        drawn = percent;
        // At 50 percent 20 of the 40 places are filled. The fraction has to stay between 0 and 1,
        // because the rest is worked out as an unsigned size.
        const auto filled = (size_t) (percent * width / 100);
        // The carriage return goes back to the start of the line, so each bar covers the one
        // before it. Without a newline, the flush is what makes it appear.
        std::cerr << "\r[" << std::string (filled, '#') << std::string ((size_t) width - filled, '.') << "] "
                  << percent << "%" << std::flush;
    }

    void finish()
    {
        // Ends the bar's line so that the next message starts on its own. If nothing was drawn,
        // there is no line to end.
        if (shown && drawn >= 0)
            std::cerr << "\n";
    }

private:
    static constexpr int width = 40;
    bool shown;
    // -1 is no percentage, so the first update is drawn even at 0, and finish can tell that
    // nothing was.
    int drawn = -1;
};

struct Summary
{
    // The peak is the largest absolute sample value on a linear scale, where 1.0 is full scale;
    // run turns it into decibels.
    double seconds = 0.0, peak = 0.0, renderTime = 0.0;
};

/** A WAV file written from some of the plug-in's output channels, into a hidden file beside it
    that replaces it only once every file is written. */
struct WavFile
{
    // Opens the temporary file and its writer at once, and throws if either fails, so a WavFile
    // that exists is ready for write. The channels are those from first up to first + count - 1 of
    // each block.
    WavFile (const juce::File& fileToWrite, int first, int count, double sampleRate)
        : file (fileToWrite), firstChannel (first), numChannels (count),
          temporary (file, juce::TemporaryFile::useHiddenFile)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (! stream->openedOk())
            throw Failure { "cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage() };

        // The writer takes the stream over only if it is created. Until the release below, the
        // unique_ptr keeps it, so a failure here still closes and deletes the stream.
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));

        if (writer == nullptr)
            throw Failure { "cannot write a WAV file at " + juce::String (sampleRate) + " Hz" };

        stream.release();   // the writer owns it now
    }

    void write (const juce::AudioBuffer<float>& block)
    {
        // A plug-in without outputs gives blocks without channels: its file stays empty.
        const auto available = juce::jmin (numChannels, block.getNumChannels() - firstChannel);

        // The block is written before the old result is looked at, so later blocks are still
        // written after a failure, and a single failure keeps written false to the end. A file
        // with first channel 2 and two channels reads channels 2 and 3 of the block.
        if (available > 0)
            written = writer->writeFromFloatArrays (block.getArrayOfReadPointers() + firstChannel, available, block.getNumSamples())
                   && written;
    }

    /** Closes the file; returns false when a block could not be written. */
    bool finish()
    {
        // Deleting the writer completes the WAV header and closes the stream. It has to happen
        // before the temporary file is moved over the target.
        writer.reset();
        return written;
    }

    // Members are built in the order they are declared, and temporary is made from file, so file
    // has to stay above it.
    juce::File file;
    int firstChannel, numChannels;
    juce::TemporaryFile temporary;
    // Declared after temporary, so it is destroyed first: when an error unwinds, the stream is
    // closed before the temporary file is deleted.
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool written = true;

    JUCE_DECLARE_NON_COPYABLE (WavFile)
};

/** The files to write: the whole output in one, or with --stems each output bus that is on in
    a file named after it. */
std::vector<std::unique_ptr<WavFile>> wavFilesFor (const juce::AudioPluginInstance& plugin, const Options& options)
{
    std::vector<std::unique_ptr<WavFile>> files;

    if (options.stemsDirectory == juce::File())
    {
        // A plug-in without output channels still gets a file of one channel, as a WAV file cannot
        // have none.
        files.push_back (std::make_unique<WavFile> (options.outputFile, 0, juce::jmax (1, plugin.getTotalNumOutputChannels()),
                                                    options.sampleRate));
        return files;
    }

    if (! options.stemsDirectory.createDirectory())
        throw Failure { "cannot make the folder " + options.stemsDirectory.getFullPathName() };

    // Asks the plug-in which outputs are on, so run has to enable them before this. Each entry
    // says where its channels start in the block that holds all outputs together.
    for (const auto& output : zumbelo::enabledOutputs (plugin))
    {
        // An output's name may hold characters that a file name cannot, such as a slash; these are
        // dropped.
        const auto name = juce::File::createLegalFileName (output.name) + ".wav";
        files.push_back (std::make_unique<WavFile> (options.stemsDirectory.getChildFile (name), output.firstChannel,
                                                    output.numChannels, options.sampleRate));
    }

    return files;
}

// Renders everything, closes the files, saves the state if asked, and only then replaces the
// targets. An error before that last step leaves earlier renders under the same names untouched,
// while the temporary files are deleted with their WavFile objects.
Summary renderToWav (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& events, const zumbelo::TempoMap& tempoMap,
                     const Options& options)
{
    // The transport plays until the last event, or through the bars asked for, and stops for the tail.
    // Bars without a MIDI file are bars of 4/4.
    const auto playing = options.bars > 0 ? tempoMap.secondsAt (4.0 * options.bars)
                                          : events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    // Rounded up, so that a last part of a sample is still rendered. Two bars at 120 BPM are 8
    // quarter notes or 4 seconds; with the default tail that makes 6 seconds, or 288000 samples at
    // 48000 Hz.
    const auto numSamples = (juce::int64) std::ceil ((playing + options.tail) * options.sampleRate);
    // The transport gets only the playing part as its length, without the tail: 192000 samples in
    // the same example.
    zumbelo::TransportPlayHead transport (tempoMap, options.sampleRate, (juce::int64) std::llround (playing * options.sampleRate));
    // Opened before rendering, so that a folder or file that cannot be written is reported before
    // time is spent.
    auto files = wavFilesFor (plugin, options);

    Summary summary;
    summary.seconds = (double) numSamples / options.sampleRate;

    // A render of one second or less shows no bar, and neither does output that goes to a log or a
    // pipe.
    ProgressBar progress (! options.quiet && summary.seconds > 1.0 && isatty (STDERR_FILENO) != 0);
    juce::int64 done = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    zumbelo::render (plugin, events, options.sampleRate, options.blockSize, numSamples, [&] (const juce::AudioBuffer<float>& block)
    {
        // The peak covers every channel the plug-in gives, whether or not a file holds it.
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            summary.peak = juce::jmax (summary.peak, (double) block.getMagnitude (channel, 0, block.getNumSamples()));

        for (auto& file : files)
            file->write (block);

        done += block.getNumSamples();
        progress.update ((double) done / (double) numSamples);
    }, &transport);

    summary.renderTime = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    progress.finish();

    // All files are closed and checked before the first target is replaced, so one failed write
    // keeps every old file.
    for (auto& file : files)
        if (! file->finish())
            throw Failure { "writing " + file->file.getFullPathName() + " failed" };

    if (options.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        // Taken after the render, so the saved state includes all edits, the --set values and
        // whatever playing has changed.
        plugin.getStateInformation (state);

        if (! options.saveStateFile.replaceWithData (state.getData(), state.getSize()))
            throw Failure { "cannot write the state file " + options.saveStateFile.getFullPathName() };
    }

    for (auto& file : files)
        if (! file->temporary.overwriteTargetFileWithTemporary())
            throw Failure { "cannot write " + file->file.getFullPathName() };

    return summary;
}

// Reads the input files, loads the plug-in, restores its state, applies the options and renders.
// Each step builds on the one before, and the first Failure passes straight through to main.
void run (const Options& options)
{
    juce::MidiMessageSequence events;
    // Starts as one steady tempo, which is all that --bars without a MIDI file uses. readMidiFile
    // is given the map to fill in.
    zumbelo::TempoMap tempoMap (options.bpm);

    if (options.midiFile != juce::File())
        if (const auto result = zumbelo::readMidiFile (options.midiFile, events, &tempoMap, options.bpm); result.failed())
            throw Failure { result.getErrorMessage() };

    // Read before the plug-in is loaded, so that a wrong path fails quickly.
    const auto state = options.stateFile != juce::File() ? readState (options.stateFile) : juce::MemoryBlock();

    // Declared before the plug-in and so destroyed after it: the host outlives what it loaded.
    zumbelo::PluginHost host;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    {
        // lilv and plug-ins talk on stderr while loading; the reason for a failure is in error.
        const ScopedSilentStderr quietLoading;
        plugin = host.load (options.format, options.bundle, options.sampleRate, options.blockSize, error);
    }

    if (plugin == nullptr)
        throw Failure { error };

    // A saved state comes before every other option; restored later, it would undo their edits.
    if (! state.isEmpty())
        plugin->setStateInformation (state.getData(), (int) state.getSize());

    // With --stems, every output is switched on after the state is restored and before renderToWav
    // makes a file for each enabled one.
    if (options.stemsDirectory != juce::File())
        if (const auto result = zumbelo::enableOutputs (*plugin, [] (int) { return true; }); result.failed())
            throw Failure { result.getErrorMessage() };

    // Sounds come first, because the notes and the beat are chosen by the pads' names. The beat
    // goes in before the rows that lie on top of it, and humanizing follows both so that it
    // reaches a pattern they added.
    chooseSounds (*plugin, options);
    useGeneralMidiNotes (*plugin, options);
    writeBeat (*plugin, options);
    writePattern (*plugin, options);
    writeChain (*plugin, options);
    writeHumanize (*plugin, options);
    // Comes last, because a later state edit would hand the plug-in a whole state again, and so
    // that --set has the final word.
    applySettings (*plugin, options);

    const auto summary = renderToWav (*plugin, events, tempoMap, options);

    const auto written = options.stemsDirectory != juce::File()
                             ? options.stemsDirectory.getFileName() + "/ (" + juce::String ((int) zumbelo::enabledOutputs (*plugin).size()) + " outputs)"
                             : options.outputFile.getFileName();

    // Silence has no finite level in decibels, so it is shown as -150. The render time is held
    // above zero for the division: 6 seconds rendered in half a second show as 12.0x realtime.
    if (! options.quiet)
        std::cerr << written << ": "
                  << juce::String (summary.seconds, 2) << " s, peak "
                  << juce::String (juce::Decibels::gainToDecibels (summary.peak, -150.0), 1) << " dBFS, "
                  << juce::String (summary.seconds / juce::jmax (summary.renderTime, 1.0e-6), 1) << "x realtime\n";
}
} // namespace

int main (int argc, char** argv)
{
    // Rendering needs no window. Without a display, neither JUCE nor the plug-in connects to an
    // X server, whose absence or loss would otherwise end the program.
    setenv ("DISPLAY", ":65535", 1);   // JUCE tries ":0.0" when DISPLAY is unset
    // Removed as well, so that a toolkit in the plug-in does not find a Wayland session instead.
    unsetenv ("WAYLAND_DISPLAY");

    // Made after the environment is set, as JUCE may look for the display once it starts. It
    // stands outside the try block, so it outlives the plug-in and everything else that run
    // creates.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    try
    {
        // The first argument is the program's own name and is left out.
        run (parseCommandLine (juce::StringArray (argv + 1, argc - 1)));
        return 0;
    }
    catch (const Failure& failure)
    {
        // Help and the list of beats arrive here as well. They go to stdout, so they can be piped,
        // and count as success.
        if (failure.exitCode == 0)
        {
            std::cout << failure.message;
            return 0;
        }

        std::cerr << "zumbelo-render: " << failure.message << "\n";
        return failure.exitCode;
    }
}
