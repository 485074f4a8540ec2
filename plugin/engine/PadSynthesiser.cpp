#include "PadSynthesiser.h"
#include "PadVoice.h"

#include <algorithm>

PadSynthesiser::PadSynthesiser()
{
    for (int i = 0; i < numVoices; ++i)
        addVoice (new PadVoice (mix));

    sounds.ensureStorageAllocated (1);
}

void PadSynthesiser::replaceSound (PadSound::Ptr sound, juce::ReferenceCountedArray<PadSound>& retired)
{
    if (auto* old = getPadSound())
        retired.add (old);

    const juce::ScopedLock rendering (lock);

    if (sounds.isEmpty())
        sounds.add (sound.get());
    else
        sounds.set (0, sound.get());
}

void PadSynthesiser::trigger (int midiChannel, int note, int velocity)
{
    const juce::ScopedLock rendering (lock);
    auto* sound = getPadSound();

    if (sound == nullptr)
        return;

    // As a note-on does: a voice still ringing on the note (the sustain pedal can keep one)
    // makes way with its release.
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == note && voice->isPlayingChannel (midiChannel))
            stopVoice (voice, 1.0f, true);

    startVoice (findFreeVoice (sound, midiChannel, note, isNoteStealingEnabled()),
                sound, midiChannel, note, (float) velocity * (1.0f / 127.0f));   // as MIDI reads a velocity
}

void PadSynthesiser::handle (const juce::MidiMessage& message)
{
    const juce::ScopedLock rendering (lock);
    handleMidiEvent (message);
}

void PadSynthesiser::render (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // A voice holds the sound it plays, so rendering takes no lock: replaceSound() exchanges
    // only the sound the next trigger reads.
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            voice->renderNextBlock (output, startSample, numSamples);
}

void PadSynthesiser::choke()
{
    for (auto* voice : voices)
        static_cast<PadVoice*> (voice)->choke();
}

PadSound* PadSynthesiser::getPadSound() const
{
    return sounds.isEmpty() ? nullptr : static_cast<PadSound*> (sounds.getFirst().get());
}

bool PadSynthesiser::isSounding() const noexcept
{
    return std::any_of (voices.begin(), voices.end(), [] (const juce::SynthesiserVoice* v) { return v->isVoiceActive(); });
}

juce::SynthesiserVoice* PadSynthesiser::findVoiceToSteal (juce::SynthesiserSound*, int, int) const
{
    // All of a pad's voices play its one note, so the voice that has sounded longest goes.
    juce::SynthesiserVoice* oldest = nullptr;

    for (auto* voice : voices)
        if (oldest == nullptr || voice->wasStartedBefore (*oldest))
            oldest = voice;

    return oldest;
}
