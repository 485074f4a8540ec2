/*
 * Plays eight sampled drum pads from MIDI, four of them through switchable filters and a reverb,
 * and mixes them into one stereo pair. A kit change, a note change or a restored state ends in
 * updateReader, which decodes a pad's sample, makes one sound for each pitch and swaps the set
 * into the pad's synthesiser. On the audio side processBlock gathers the notes, rewritePadNotes
 * picks the pitch and scales the velocity, and renderPiece mixes the pads. The two sides meet in
 * atomics and in the synthesiser's lock, and replaced sounds are kept aside until no voice holds
 * them. prepareToPlay has to run before any sound is made.
 */
#include "Main.h"
#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "state/StateBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Points into the program's own binary data; nothing here is owned or freed.
struct EmbeddedSample
{
    const char* data;
    int size;
};

/** A kit the program carries samples for. More kits are more rows. */
struct KitDescription
{
    int number;             // the kit's item id in the kit menu
    const char* name;
    const char* machine;
    const char* index;
    std::array<const char*, MultiOutSynth::numPads> padNames;
    std::array<EmbeddedSample, MultiOutSynth::numPads> samples;
};

// Names and samples are both indexed by pad, so their order has to agree: Clap is the fifth name
// and the fifth sample, and both belong to pad index 4.
const std::array<KitDescription, 1> kitTable {{
    { 2, "TR8 Kit1", "TR8", "Kit-1",
      { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" },
      {{ { BinaryData::temp_binary_data_9,  BinaryData::temp_binary_data_9Size },
         { BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size },
         { BinaryData::temp_binary_data_21, BinaryData::temp_binary_data_21Size },
         { BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size },
         { BinaryData::temp_binary_data_2,  BinaryData::temp_binary_data_2Size },
         { BinaryData::temp_binary_data_3,  BinaryData::temp_binary_data_3Size },
         { BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size },
         { BinaryData::temp_binary_data_7,  BinaryData::temp_binary_data_7Size } }} },
}};

// Returns null for a number without a row, which callers have to check: the kit menu offers 34
// entries, and a saved state can hold any number.
const KitDescription* findKit (int number)
{
    const auto kit = std::find_if (kitTable.begin(), kitTable.end(),
                                   [number] (const KitDescription& k) { return k.number == number; });
    return kit != kitTable.end() ? &*kit : nullptr;
}

/** The kit menu's entries; item id = position + 2, which is also the kit number. */
const std::array<const char*, 34> kitMenuNames {
    "TR Kit1", "TR Kit2", "TR 2Toms", "TR wRim", "TR AddClap", "TR Basic", "TR AddRide",
    "TR CowConga", "TR RideConga", "TR 3Toms", "TR Snares", "TR OpenHats", "TR BMix", "TR KickMix",
    "AL KitBasic", "AL Kit2", "AL wRim", "AL Tamb", "AL Bell", "AL Mix1", "AL Mix2", "AL Congas",
    "DB Basic", "DB Toms", "DB Toms2", "DB wClap", "DB Kicks", "DB Overall",
    "NordKit1", "Nord Zapp", "Metallic", "Nord Perc", "Nord Mix", "FX Drums"
};

/** The machine menu's entries; item id = position + 2. */
const std::array<const char*, 4> machineMenuNames { "Roland TR8", "Alesis H16-B", "Drumbrute", "Nord Drum" };

constexpr int noteMenuDefaultItem = 1, kitMenuHeaderItem = 1, machineMenuHeaderItem = 29;

/** The effect tracks serve pads 2 to 5; the third track's filters are a little gentler. */
constexpr int firstTrackPad = 1;
// The pads outside the tracks, which take indices 1 to 4. Together the two groups must cover each
// pad once, or renderPiece would play one twice or leave it out.
constexpr std::array<int, MultiOutSynth::numPads - MultiOutSynth::numTracks> directPads { 0, 5, 6, 7 };
const std::array<double, MultiOutSynth::numTracks> trackQ { 1.0, 1.0, 1.0 / juce::MathConstants<double>::sqrt2, 1.0 };

constexpr float velocityTolerance = 1.0e-3f;  // far below the 1.27 that one volume step makes
constexpr float silentTail = 1.0e-5f;         // -100 dBFS
constexpr int reservedMidiBytes = 32 * 1024;
}

//==============================================================================
namespace
{
/** A sample decoded once, read back as often as needed: a pad's thirteen pitched sounds then
    cost one decode instead of thirteen. */
class DecodedSampleReader : public juce::AudioFormatReader
{
public:
    // Reads the whole sample at once and keeps at most two channels. The source is not kept, so it
    // need not outlive this reader.
    explicit DecodedSampleReader (juce::AudioFormatReader& source)
        : AudioFormatReader (nullptr, "Decoded sample")
    {
        sampleRate = source.sampleRate;
        numChannels = std::min (2u, source.numChannels);
        lengthInSamples = source.lengthInSamples;
        bitsPerSample = 32;
        usesFloatingPointData = true;

        samples.setSize ((int) numChannels, (int) lengthInSamples);
        source.read (&samples, 0, (int) lengthInSamples, 0, true, true);
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Zeroes the part of the request that lies past the end and shortens numSamples to match,
        // so the copy below stays inside the decoded buffer.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        // The int pointers carry float bits here, as usesFloatingPointData announces, so the
        // samples are copied without conversion. A mono sample is repeated in each channel asked
        // for, because the index stops at the last channel there is.
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr && numSamples > 0)
                std::memcpy (destChannels[ch] + startOffsetInDestBuffer,
                             samples.getReadPointer (std::min (ch, samples.getNumChannels() - 1), (int) startSampleInFile),
                             (size_t) numSamples * sizeof (float));

        return true;
    }

private:
    juce::AudioBuffer<float> samples;
};
}

//==============================================================================
PadSound::PadSound (juce::AudioFormatReader& source, int padNote, int padPitch, const std::atomic<int>& selected)
    : juce::SamplerSound ("Voice", source,
                          [padNote] { juce::BigInteger notes; if (juce::isPositiveAndBelow (padNote, 128)) notes.setBit (padNote); return notes; }(),
                          juce::jlimit (0, 127, padNote) - padPitch, 0.01, 0.1, 10.0),
      note (padNote),
      pitch (padPitch),
      selectedPitch (selected)
{
}

// All of a pad's sounds share its note, so the pitch decides which one answers. The selected pitch
// has to stay between minPitch and maxPitch: outside that range no sound would match and the pad
// would be mute.
bool PadSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber == note && selectedPitch.load (std::memory_order_relaxed) == pitch;
}

//==============================================================================
void PadSynthesiser::replaceSounds (const juce::ReferenceCountedArray<juce::SynthesiserSound>& newSounds,
                                    juce::ReferenceCountedArray<juce::SynthesiserSound>& retired)
{
    // Room is made before the lock is taken, so appending the old sounds does not grow the array
    // while the audio thread waits to render.
    retired.ensureStorageAllocated (retired.size() + sounds.size());
    const juce::ScopedLock rendering (lock);

    // The retired list takes a reference to each old sound before the swap. Otherwise the last
    // reference could go here or in a voice on the audio thread, and the sample memory would be
    // freed there.
    retired.addArray (sounds);
    sounds = newSounds;
}

// Reached when no voice is free. With the two voices a pad is given, a third hit while both still
// sound takes over the earlier one.
juce::SynthesiserVoice* PadSynthesiser::findVoiceToSteal (juce::SynthesiserSound*, int, int) const
{
    // All of a pad's voices play its one note, so the voice that has sounded longest goes.
    juce::SynthesiserVoice* oldest = nullptr;

    for (auto* voice : voices)
        if (oldest == nullptr || voice->wasStartedBefore (*oldest))
            oldest = voice;

    return oldest;
}

//==============================================================================
struct MultiOutSynth::TrackSettings
{
    // Read once for each piece, so that all tracks in it work with the same switches even if a
    // parameter moves meanwhile.
    bool highPass = false, lowPass = false, reverb = false;
};

const std::array<int, MultiOutSynth::numPads> MultiOutSynth::defaultPadNote { 36, 38, 40, 41, 43, 45, 47, 48 };
// Kit menu ids at which each machine's kits begin, so they follow the order of kitMenuNames:
// fourteen TR entries take ids 2 to 15, and the first AL entry is 16. Adding a kit before the last
// group shifts the numbers after it.
const std::array<int, 4> MultiOutSynth::machineFirstKit { 2, 16, 24, 30 };

MultiOutSynth::MultiOutSynth()
    : AudioProcessor (BusesProperties().withOutput ("Output #1", juce::AudioChannelSet::stereo(), true)),
      treeState (*this, &undoManager),
      parameters (treeState)
{
    // Index 0 is lowestPadNote. The note menu, the constructor and changenote all rely on that
    // offset to turn a note into its name.
    for (size_t i = 0; i < noteNames.size(); ++i)
        noteNames[i] = noteName (lowestPadNote + (int) i);

    keyboardComponent.setAvailableRange (24, 83);
    keyboardComponent.setKeyPressBaseOctave (3);
    keyboardComponent.setSize (560, 70);

    parameters.createAllParameters();
    // This tag is also the one setStateInformation compares a saved document with, so changing it
    // would stop earlier states from being restored.
    treeState.state = juce::ValueTree ("Zumbelo");

    // Has to come before kits() below, which needs the registered formats to open the samples.
    formatManager.registerBasicFormats();

    reverbParameters.roomSize = 0.8f;
    reverbParameters.damping = 1.0f;
    reverbParameters.wetLevel = 0.33f;
    reverbParameters.dryLevel = 0.7f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;

    fillMenus();

    // The note settings must be in place before kits(), since updateReader builds the sounds for
    // them.
    for (size_t k = 0; k < numPads; ++k)
    {
        padNoteSetting[k] = defaultPadNote[k];
        padNoteName[k] = noteNames[(size_t) (defaultPadNote[k] - lowestPadNote)];
        padNote[k] = defaultPadNote[k];
        appliedPitch[k] = 0;

        // Two voices let a hit ring out under the next one.
        synth[k].addVoice (new juce::SamplerVoice());
        synth[k].addVoice (new juce::SamplerVoice());
    }

    confirmedKitNumber = factoryKit;
    kitNumber = factoryKit;
    kits();
}

MultiOutSynth::~MultiOutSynth() = default;

void MultiOutSynth::fillMenus()
{
    noteMenu.addColouredItem (noteMenuDefaultItem, "Default", juce::Colours::orange);

    for (size_t i = 0; i < noteNames.size(); ++i)
        noteMenu.addItem ((int) i + 2, noteNames[i]);

    kitMenu.addColouredItem (kitMenuHeaderItem, "Drum Kits:", juce::Colours::orange);

    for (size_t i = 0; i < kitMenuNames.size(); ++i)
        kitMenu.addItem ((int) i + 2, kitMenuNames[i]);

    machineMenu.addColouredItem (machineMenuHeaderItem, "Machines:", juce::Colours::orange);

    for (size_t i = 0; i < machineMenuNames.size(); ++i)
        machineMenu.addItem ((int) i + 2, machineMenuNames[i]);
}

juce::String MultiOutSynth::noteName (int note)
{
    if (! juce::isPositiveAndBelow (note, 128))   // a restored state may hold any number
        return {};

    static const char* const pitchClasses[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto fromA = note - 33;                                  // A is where the octave digit steps up
    // Integer division rounds towards zero, so 11 is subtracted below A to make it round down.
    // Note 36 gives 3 / 12 + 1 = 1, hence C1; note 32 gives (-1 - 11) / 12 + 1 = 0, hence G#0.
    const auto octave = (fromA >= 0 ? fromA : fromA - 11) / 12 + 1;
    return juce::String (pitchClasses[note % 12]) + juce::String (octave);
}

//==============================================================================
const juce::String MultiOutSynth::getName() const              { return "Multi Out Synth PlugIn"; }
void MultiOutSynth::releaseResources()                          {}
double MultiOutSynth::getTailLengthSeconds() const              { return 0.0; }
bool MultiOutSynth::acceptsMidi() const                         { return false; }
bool MultiOutSynth::producesMidi() const                        { return false; }
bool MultiOutSynth::isMidiEffect() const                        { return false; }
bool MultiOutSynth::hasEditor() const                           { return true; }
int MultiOutSynth::getNumPrograms()                             { return 1; }
int MultiOutSynth::getCurrentProgram()                          { return 0; }
void MultiOutSynth::setCurrentProgram (int)                     {}
void MultiOutSynth::changeProgramName (int, const juce::String&) {}
void MultiOutSynth::updateTrackProperties (const TrackProperties&) {}

// Hosts publish the one program as a program list, in which every entry needs a name.
const juce::String MultiOutSynth::getProgramName (int index)    { return index == 0 ? "Default" : juce::String(); }

juce::AudioProcessorEditor* MultiOutSynth::createEditor()
{
    return new NewProject2AudioProcessorEditor (*this);
}

bool MultiOutSynth::canAddBus (bool isInput) const
{
    return ! isInput && getBusCount (false) < maxOutputBuses;
}

bool MultiOutSynth::canRemoveBus (bool isInput) const
{
    // The last output stays: with one bus left the answer is no.
    return ! isInput && getBusCount (false) >= 2;
}

bool MultiOutSynth::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto isStereo = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::stereo(); };

    // A disabled output counts as not stereo, so a layout that switches one off is refused as
    // well.
    return layout.inputBuses.isEmpty()
        && ! layout.outputBuses.isEmpty()
        && std::all_of (layout.outputBuses.begin(), layout.outputBuses.end(), isStereo);
}

//==============================================================================
void MultiOutSynth::kits()
{
    // A kit without a row leaves the names, labels and sounds as they are.
    const auto* kit = findKit (kitNumber);

    if (kit == nullptr)
        return;

    for (size_t k = 0; k < numPads; ++k)
        padName[k] = kit->padNames[k];

    kitNameLabel.setText (kit->name, juce::sendNotification);
    machineLabel.setText (kit->machine, juce::sendNotification);
    kitIndexLabel.setText (kit->index, juce::sendNotification);

    for (size_t k = 0; k < numPads; ++k)
    {
        // The data pointers have to be set before loadKitArray, which opens the samples through
        // them.
        sampleData[k] = kit->samples[k].data;
        sampleSize[k] = kit->samples[k].size;
    }

    loadKitArray();
}

void MultiOutSynth::loadKitArray()
{
    for (int k = 0; k < numPads; ++k)
        updateReader (k);

    for (size_t k = 0; k < numPads; ++k)
        padNameButton[k].setButtonText (padName[k]);
}

// Gives null when the pad has no data or no registered format recognises it. The stream keeps its
// own copy of the bytes, so a later change of sampleData does not affect a reader already made.
std::unique_ptr<juce::AudioFormatReader> MultiOutSynth::createReader (int padIndex)
{
    const auto k = (size_t) padIndex;

    if (sampleData[k] == nullptr || sampleSize[k] <= 0)
        return {};

    return std::unique_ptr<juce::AudioFormatReader> (
        formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (sampleData[k], (size_t) sampleSize[k], true)));
}

void MultiOutSynth::updateReader (int padIndex)
{
    // May be asked from the message thread and from whichever thread restores a state:
    // one pad's rebuilds never overlap.
    const juce::ScopedLock rebuilding (rebuildLock);
    // Voices may have finished since the last rebuild, so their old sounds can go now.
    releaseRetiredSounds();

    const auto k = (size_t) padIndex;
    padNote[k] = padNoteSetting[k];

    auto reader = createReader (padIndex);

    // An unreadable or empty sample leaves the pad with the sounds it already has.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return;

    // Both readers may end with this call, because each SamplerSound copies the audio it needs
    // while it is constructed.
    DecodedSampleReader decoded (*reader);
    juce::ReferenceCountedArray<juce::SynthesiserSound> sounds;

    // Each sound's root note is the pad's note less the pitch, so the same key plays it
    // transposed. For note 38 and pitch 2 the root is 36, and key 38 sounds two semitones up.
    for (int pitch = minPitch; pitch <= maxPitch; ++pitch)
        sounds.add (new PadSound (decoded, padNote[k], pitch, appliedPitch[k]));

    // The sounds hold a reference to this atomic, so one store switches between them without a
    // rebuild. It is set before the swap so that the new set starts at the parameter's pitch.
    appliedPitch[k] = juce::jlimit (minPitch, maxPitch, parameters.pit[k].load());
    synth[k].replaceSounds (sounds, retiredSounds);
    releaseRetiredSounds();   // those no voice is playing go at once
}

// A count of one means that this list holds the last reference and no voice plays the sound.
// Called with rebuildLock held, it frees memory on the rebuilding thread. It runs backwards
// because a removal shifts the entries after it.
void MultiOutSynth::releaseRetiredSounds()
{
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);
}

void MultiOutSynth::changenote()
{
    // selectedPad counts from 1, so 0 is refused along with numbers past the last pad. The note
    // check keeps the index into noteNames in range.
    if (! juce::isPositiveAndBelow (selectedPad - 1, numPads) || menuNote < lowestPadNote || menuNote > highestPadNote)
        return;

    const auto k = (size_t) (selectedPad - 1);
    padNote[k] = menuNote;
    padNoteSetting[k] = menuNote;
    padNoteName[k] = noteNames[(size_t) (menuNote - lowestPadNote)];
    padNoteButton[k].setButtonText (padNoteName[k]);
    // The existing sounds were built for the old note and would not answer the new one.
    updateReader ((int) k);
}

//==============================================================================
void MultiOutSynth::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (auto& s : synth)
        s.setCurrentPlaybackSampleRate (sampleRate);

    // Settings first: the new rate then starts the reverbs at them instead of gliding there.
    reverbParameters.wetLevel = parameters.rev.load();

    for (auto& r : reverb)
    {
        r.setParameters (reverbParameters);
        r.setSampleRate (sampleRate);
    }

    // The tracks render here a piece at a time, and no piece is longer than this.
    fxBuffer.setSize (2, samplesPerBlock);
    // Reserved in advance so that ordinary amounts of MIDI need no allocation on the audio thread.
    inputMidi.ensureSize (reservedMidiBytes);
    padMidi.ensureSize (reservedMidiBytes);
    pieceMidi.ensureSize (reservedMidiBytes);

    filterSampleRate = sampleRate;
    // Cutoffs are clamped to at least 1 Hz, so zero matches none of them and forces a redesign.
    // That is needed because updateFilterDesigns compares the frequencies but not the rate.
    designedHighCut = designedLowCut = 0.0;
    updateFilterDesigns();
    preparedBlockSize = samplesPerBlock;
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    buffer.clear();
    fxBuffer.clear();   // new memory is not zeroed, and the tracks add to it

    // Before prepareToPlay there is no piece size to step by, and the loop below would not
    // advance; the block stays silent.
    if (preparedBlockSize <= 0 || buffer.getNumChannels() == 0)
    {
        midi.clear();
        return;
    }

    // The rewritten copy takes the keyboard's notes, so the host's buffer never has to grow.
    inputMidi.clear();
    inputMidi.addEvents (midi, 0, numSamples, 0);
    // Adds the on-screen keyboard's notes to the copy and shows the host's notes on it.
    keyboardState.processNextMidiBuffer (inputMidi, 0, numSamples, true);
    rewritePadNotes (inputMidi);

    // A host may send more samples than it announced. With 128 prepared, a block of 300 is
    // rendered as 128, 128 and 44.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        renderPiece (buffer, start, std::min (preparedBlockSize, numSamples - start));

    midi.clear();
}

void MultiOutSynth::rewritePadNotes (const juce::MidiBuffer& input)
{
    padMidi.clear();

    for (const auto event : input)
    {
        const auto* bytes = event.data;
        // By the MIDI standard a note-on with velocity 0 is a note-off, so it passes through
        // unscaled with the other events.
        const bool isNoteOn = event.numBytes == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;

        if (! isNoteOn)
        {
            padMidi.addEvent (bytes, event.numBytes, event.samplePosition);
            continue;
        }

        juce::uint8 noteOn[] { bytes[0], bytes[1], bytes[2] };

        // The search goes on after a match, because pads may share a note and each has to select
        // its own pitch.
        for (size_t k = 0; k < numPads; ++k)
        {
            if (padNote[k].load (std::memory_order_relaxed) != noteOn[1])
                continue;

            // The note plays at the pad's current pitch: select that pitch's sound first.
            appliedPitch[k].store (juce::jlimit (minPitch, maxPitch, parameters.pit[k].load (std::memory_order_relaxed)),
                                   std::memory_order_relaxed);

            // Velocity 100 at volume 0.5 becomes 50. The tolerance is added because the cast
            // truncates: a product left at 56.99999 by rounding gives 57, not 56. A result of 0
            // turns the event into a note-off, so the pad stays silent for that hit.
            const auto scaled = (float) noteOn[2] * parameters.vol[k].load (std::memory_order_relaxed);
            noteOn[2] = (juce::uint8) juce::jlimit (0, 127, (int) (scaled + velocityTolerance));
        }

        padMidi.addEvent (noteOn, 3, event.samplePosition);
    }
}

void MultiOutSynth::renderPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // A synthesiser acts on every event of the buffer it is given, even those after the samples
    // it renders: each piece gets its own events, and every pad renders into a view of the piece.
    pieceMidi.clear();
    // Event times become relative to the piece: one at sample 300 lands at 44 in the piece that
    // starts at 256.
    pieceMidi.addEvents (padMidi, start, numSamples, -start);

    const int outputChannels = std::min (2, buffer.getNumChannels());
    // Refers to the host's memory without copying, so whatever is added to the piece is already in
    // the output.
    juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), outputChannels, start, numSamples);

    TrackSettings settings;
    settings.highPass = parameters.isHi.load (std::memory_order_relaxed);
    settings.lowPass = parameters.isNo.load (std::memory_order_relaxed);
    settings.reverb = parameters.isRev.load (std::memory_order_relaxed);
    updateFilterDesigns();

    reverbParameters.wetLevel = parameters.rev.load (std::memory_order_relaxed);
    const bool anyEffect = settings.highPass || settings.lowPass || settings.reverb;

    for (int t = 0; t < numTracks; ++t)
    {
        // A track without effects sounds as a direct pad does.
        if (! (anyEffect && parameters.eff[(size_t) t].load (std::memory_order_relaxed)))
        {
            synth[(size_t) (t + firstTrackPad)].renderNextBlock (piece, pieceMidi, 0, numSamples);
            continue;
        }

        renderTrack (t, settings, numSamples);

        for (int ch = 0; ch < outputChannels; ++ch)
            piece.addFrom (ch, 0, fxBuffer, ch, 0, numSamples);

        // The next track needs an empty buffer, and renderTrack reads the cleared state this sets
        // to tell whether any voice has written.
        fxBuffer.clear();
    }

    for (const auto pad : directPads)
        synth[(size_t) pad].renderNextBlock (piece, pieceMidi, 0, numSamples);

    // Applied after tracks and direct pads are mixed, so reverb tails follow the level too.
    piece.applyGain (parameters.level.load (std::memory_order_relaxed));
}

void MultiOutSynth::updateFilterDesigns()
{
    // Designed for the host's rate, and kept below Nyquist whatever the pair. Redesigned only
    // when a frequency or the rate has changed.
    const auto nyquistLimit = 0.499 * filterSampleRate;
    // At 48 kHz the upper limit is 23952 Hz, just under the Nyquist frequency of 24000.
    const auto highCut = juce::jlimit (1.0, nyquistLimit, (double) parameters.high.load (std::memory_order_relaxed));
    const auto lowCut = juce::jlimit (1.0, nyquistLimit, (double) parameters.notch.load (std::memory_order_relaxed));

    if (highCut == designedHighCut && lowCut == designedLowCut)
        return;

    for (size_t t = 0; t < numTracks; ++t)
    {
        highPassDesign[t] = juce::IIRCoefficients::makeHighPass (filterSampleRate, highCut, trackQ[t]);
        lowPassDesign[t] = juce::IIRCoefficients::makeLowPass (filterSampleRate, lowCut, trackQ[t]);
    }

    designedHighCut = highCut;
    designedLowCut = lowCut;
}

void MultiOutSynth::renderTrack (int track, const TrackSettings& settings, int numSamples)
{
    const auto t = (size_t) track;
    synth[t + firstTrackPad].renderNextBlock (fxBuffer, pieceMidi, 0, numSamples);

    // Once a track's input is silent (no voice wrote to it) and its tail has died away, its
    // effects have nothing left to do.
    const bool inputSilent = fxBuffer.hasBeenCleared();

    // Both conditions are needed: silent input alone may still leave a reverb ringing, and an idle
    // track has to wake when a voice plays.
    if (inputSilent && trackIdle[t])
        return;

    // Asking for write pointers marks the buffer as no longer cleared, so the silence test has to
    // come first.
    auto* left = fxBuffer.getWritePointer (0);
    auto* right = fxBuffer.getWritePointer (1);

    // Each track owns two neighbouring filters a side, high-pass at 2t and low-pass at 2t + 1, so
    // track 2 uses 4 and 5. Left and right are separate because a filter carries its state from
    // piece to piece.
    const auto filter = [&] (size_t index, const juce::IIRCoefficients& coefficients)
    {
        filterL[index].setCoefficients (coefficients);
        filterR[index].setCoefficients (coefficients);
        filterL[index].processSamples (left, numSamples);
        filterR[index].processSamples (right, numSamples);
    };

    if (settings.highPass)
        filter (2 * t, highPassDesign[t]);

    if (settings.lowPass)
        filter (2 * t + 1, lowPassDesign[t]);

    // Last in the chain, so the reverb is fed the filtered signal.
    if (settings.reverb)
    {
        reverb[t].setParameters (reverbParameters);
        reverb[t].processStereo (left, right, numSamples);
    }

    // Measured after the effects, so the track goes idle when its tail falls below the threshold,
    // not when its input stops.
    trackIdle[t] = inputSilent && fxBuffer.getMagnitude (0, numSamples) < silentTail;
}

//==============================================================================
namespace
{
// Pads count from 0 in the saved names: the fourth pad's note is stored as note3. Saving and
// restoring share this function, so the names agree.
juce::String padAttribute (const char* prefix, size_t pad)
{
    return prefix + juce::String (pad);
}
}

void MultiOutSynth::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = treeState.copyState().createXml();

    for (size_t k = 0; k < numPads; ++k)
    {
        xml->setAttribute (padAttribute ("inst", k), padName[k]);
        xml->setAttribute (padAttribute ("note", k), padNoteSetting[k]);
        xml->setAttribute (padAttribute ("tec", k), padNoteName[k]);
    }

    xml->setAttribute ("disKit", kitNameLabel.getText());
    xml->setAttribute ("reskit", kitNumber);

    StateBlock::writeParameterValues (*xml, treeState);

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void MultiOutSynth::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::readDocument (data, sizeInBytes);

    // Data that cannot be read changes nothing.
    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (treeState.state.getType().toString()))
    {
        // Repairs are made in the XML before the tree is built from it, since later changes to the
        // XML would not reach the tree.
        StateBlock::canonicaliseValues (*xml);
        StateBlock::addMissingParameters (*xml, treeState);
        auto restored = juce::ValueTree::fromXml (*xml);

        // Checked before any member is touched, so a refused state leaves the present one whole.
        if (! StateBlock::savesReadably (restored))
            return;

        for (size_t k = 0; k < numPads; ++k)
        {
            padName[k] = xml->getStringAttribute (padAttribute ("inst", k));
            // Any integer may arrive here. A note outside 0 to 127 gives sounds that have no key.
            padNoteSetting[k] = StateBlock::readInteger (xml->getStringAttribute (padAttribute ("note", k)));
            padNoteName[k] = xml->getStringAttribute (padAttribute ("tec", k));
        }

        kitNumber = StateBlock::readInteger (xml->getStringAttribute ("reskit"));
        // This text remains when the kit number has no row in the table; otherwise kits() replaces
        // it.
        kitNameLabel.setText (xml->getStringAttribute ("disKit"), juce::dontSendNotification);

        // The parameters are restored before kits(), because updateReader takes each pad's pitch
        // from them.
        treeState.replaceState (restored);
    }

    // Rebuilds the pads with the restored notes. A document with another tag also gets here, and
    // then the current kit is loaded again.
    kits();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MultiOutSynth();
}
