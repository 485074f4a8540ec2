#pragma once

// The instrument's controller: what the window and the saved state talk to.

#include "EditHistory.h"
#include "LoadedKit.h"
#include "PanelTexts.h"
#include "PatternBank.h"
#include "beats/Beat.h"
#include "kits/KitLibrary.h"
#include "state/SavedKit.h"

#include <array>
#include <memory>

/** The drum machine on the message thread: the kit and its pads' settings, the patterns, the
    texts the window shows and the one history of edits. The window calls it, never the engine;
    the processor hands it the parts of a state it saves and restores.

    Every edit made here is one step of the history (EditHistory): choosing, stepping and loading
    kits, a pad's note, choke group, output, reverse, layer order, sample or instrument, and the
    patterns' edits (PatternBank). An undo makes the calls the edit made, so that it reaches the
    audio thread the same way. A kit and a pad's sound are taken back by restoring the kit as the
    saved state holds it, so that a file gone since shows its pad missing, as a restore would.

    Message thread, but for what says otherwise: a host may restore a state on a thread of its
    own, and the window hears of the texts' changes from the message loop then.
*/
class DrumMachine
{
public:
    static constexpr int numPads = Kit::numPads;
    static constexpr int lowestPadNote = 36, highestPadNote = 83;
    static constexpr int factoryKit = 2, firstKit = 2, lastKit = 35, effectKit = 35;

    /** The first kit of each machine, in the machine menu's order. */
    static constexpr std::array<int, 4> machineFirstKit { 2, 16, 24, 30 };

    /** The kit's own notes, those "Default" gives. */
    static constexpr std::array<int, numPads> defaultPadNote { 36, 38, 40, 41, 43, 45, 47, 48 };

    DrumMachine (DrumEngine&, PluginParameters&);
    ~DrumMachine();

    //==============================================================================
    // Kits.

    /** The factory kit the pads play, by its menu number, and the one the user chose last, which
        switching the effect kit off goes back to. Any thread. */
    int kitNumber() const;
    int confirmedKitNumber() const;

    /** Loads factory kit number, in place of whatever the pads played; a number outside the kit
        menu leaves everything as it is. */
    void chooseFactoryKit (int number);

    /** Steps to the next (1) or previous (-1) factory kit, staying inside the menu. */
    void stepKit (int step);

    /** Plays the effect kit, or the kit chosen before it again; pads with sounds of their own
        keep them. */
    void playEffectKit (bool on);

    /** Loads the kit again, each pad playing its kit with the kit's choke group, but for pads
        with sounds of their own (the KITS key). */
    void reloadKit();

    /** Loads a user or Hydrogen kit onto the pads. */
    void loadLibraryKit (const KitLibrary::Entry&);

    /** Writes the eight pads as a user kit; says why not when it cannot. */
    juce::Result saveUserKit (const juce::String& name);

    /** Names the kit, as the display shows it and the project keeps it; and with its machine
        and place in the kit menu, as the KITS page shows them. */
    void setKitName (const juce::String& name);
    void setKitTexts (const juce::String& name, const juce::String& machine, const juce::String& index);

    /** The user's and Hydrogen's kits, which the kit menu lists. */
    KitLibrary kitLibrary;

    //==============================================================================
    // Pads, by index (0 to 7); an index outside is ignored.

    /** A copy of the kit model. Any thread but the audio thread. */
    Kit kit() const;

    /** Gives a pad a note (36 to 83; anything else is ignored), with its name on the panel and in
        the saved state, and the engine's note map. */
    void setPadNote (int pad, int note);

    /** The notes the eight pads answer to. Any thread but the audio thread. */
    std::array<int, numPads> padNotes() const;

    /** Every pad to the General MIDI drum note of the sound its name says, no two on one note
        (kits/GeneralMidiMap); and back to the kit's own notes. */
    void useGeneralMidiNotes();
    void useKitNotes();

    /** Puts a pad in a choke group (1 to 4), or in none (0 and anything else). */
    void setChokeGroup (int pad, int group);
    int chokeGroupOf (int pad) const;

    /** Sends a pad of Zumbelo Multi to an output; every pad at once with the second. */
    void setPadOutput (int pad, PadOutput);
    void setEveryPadOutput (PadOutput);
    PadOutput padOutputOf (int pad) const noexcept;

    /** Plays a pad backwards, or forwards again. */
    void setPadReversed (int pad, bool reversed);
    bool isPadReversed (int pad) const;

    /** How a pad takes its equal layers: in turn, or at random. */
    void setPadLayerOrder (int pad, LayerOrder);
    LayerOrder padLayerOrder (int pad) const;

    /** Loads a file onto a pad in the background; the pad plays it from the next note once it is
        decoded, and stays as it was when the file fails. */
    void loadPadSample (int pad, const juce::File&);

    /** Files and folders dropped on a pad: their audio files in order (a folder's by name), one
        each onto this pad and the ones after it. One step of the history. */
    void loadPadSamples (int pad, const juce::StringArray& paths);

    /** Gives a pad its kit's sound again. */
    void resetPadToKit (int pad);

    /** Gives a pad another instrument of the Hydrogen kit its sound comes from; the instruments
        of that kit, empty for any other pad. */
    void choosePadInstrument (int pad, const juce::String& instrument);
    juce::StringArray padInstruments (int pad) const;

    /** Where a pad's sound comes from. Any thread but the audio thread. */
    PadSource padSourceOf (int pad) const;

    //==============================================================================
    // Sounds.

    /** Makes the pads' sounds at the host's rate; no block renders meanwhile. */
    void prepare (double rate);

    /** Waits until the loads asked for so far are in place, and makes the decays the remaker has
        not come to yet (tests, restores, prepares). */
    bool waitForPadSounds (int timeoutMilliseconds = 60000);

    /** Shows on the display what the pad loader reported, and the pads' names. Runs by itself
        from the message loop after each load; tests without one call it. */
    void showLoadedSounds();

    //==============================================================================
    // Patterns and the sequencer's own clock.

    PatternBank& patterns()   { return bank; }
    const PatternBank& patterns() const   { return bank; }

    /** Puts a factory beat into a pattern in place of what it held, each of its roles on the pad
        whose sound plays it (beats/BeatFitting), with its step length and swing; its tempo goes
        to the sequencer's own clock, which a host's transport always leads. One step. */
    void loadFactoryBeat (int patternIndex, const beats::Beat&);

    /** Starts or stops the clock from the first step; starting it switches the sequencer on.
        The host's transport leads whenever it plays. */
    void playClock (bool shouldPlay);
    bool isClockPlaying() const;

    /** Where the sequence stands: the pattern that plays and its step, or -1 each while it is
        stopped. Any thread. */
    Sequencer::Position playingPosition() const;

    //==============================================================================
    // What the window shows.

    /** A copy of what the window shows now. Any thread. */
    PanelTexts panelTexts() const;

    /** The last thing the display was told, about loading or saving sounds. Any thread. */
    juce::String displayMessage() const   { return panelTexts().message; }

    /** Tells its listeners that panelTexts() changed: at once when the change is made on the
        message thread, from the message loop when it is made on any other. */
    juce::ChangeBroadcaster textsChanged;

    //==============================================================================
    /** Every edit's step: undo, redo and their names. */
    EditHistory& history()   { return edits; }

    //==============================================================================
    // The saved state. The thread that saves or restores.

    /** Writes the kit's attributes, then the patterns and the tempo (state/SavedKit,
        state/SavedPatterns), into a state document's root. */
    void writeKit (juce::XmlElement& root) const;
    void writePatterns (juce::XmlElement& root, bool sequencerOn) const;

    /** Restores what a document says; replaceParameters puts its parameters in place between
        the kit's settings and its sounds, as a restore has always done. Clears the history. */
    void restore (const juce::XmlElement& root, const std::function<void()>& replaceParameters);

    /** A document that is not ours: the kit is loaded again, as it is. */
    void restoreNothing();

private:
    struct KitSnapshot;

    void loadKit();
    void loadFactoryKit (int number);
    void loadLibraryKitNow (const KitLibrary::Entry&);
    void restoreKit (const SavedKit::Restored&);
    void rebuildRestoredKit (const SavedKit::Restored&);
    void loadRequestedKit (const SavedKit::Restored&);
    void setPadNotes (const std::array<int, numPads>&, const juce::String& editName);

    /** The pads' names; with soundingOnly, empty for a pad whose sound is missing. */
    std::array<std::string, numPads> padNames (bool soundingOnly) const;
    void showLibraryKitTexts();

    /** Does a change of the kit as a step of the history, which the kit restored as it was
        takes back; the parameters it moves are part of the step. loads: it asks for a sound
        that changes the kit later. */
    void editKit (const juce::String& name, const std::function<void()>& change, bool loads = false);
    static bool isSameKit (const KitSnapshot&, const KitSnapshot&);
    std::shared_ptr<const KitSnapshot> snapshot() const;
    void applySnapshot (const KitSnapshot&);

    /** Does a change of one pad's setting as a step of the history. */
    template <typename Value, typename Set>
    void editPad (int pad, const juce::String& what, Value before, Value after, Set set);

    juce::String padLabel (size_t pad) const;

    void showMessage (const juce::String&);
    void showMessageText (const juce::String&);
    void publishTexts();

    DrumEngine& engine;
    PluginParameters& parameters;

    int confirmedKit = factoryKit;
    PanelTexts texts;   // guarded by textLock; the pads' names and notes are copied in by publishTexts
    juce::CriticalSection textLock;
    juce::AudioFormatManager formatManager;

    struct LoadedSoundsUpdater : juce::AsyncUpdater
    {
        explicit LoadedSoundsUpdater (DrumMachine& m) : machine (m) {}
        void handleAsyncUpdate() override   { machine.showLoadedSounds(); }
        DrumMachine& machine;
    } loadedSoundsUpdater { *this };

    // The loaded kit's threads call the updater, and the bank's steps live in the history: the
    // kit goes before the updater, and the history after the bank.
    EditHistory edits;
    LoadedKit loaded { engine, parameters, [this] { loadedSoundsUpdater.triggerAsyncUpdate(); } };
    PatternBank bank { engine.patterns, engine.chain, engine.clock, edits };

    JUCE_DECLARE_NON_COPYABLE (DrumMachine)
};
