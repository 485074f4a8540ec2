#include "PadSynthesiser.h"
#include "PadVoice.h"

PadSynthesiser::PadSynthesiser()
{
    for (int i = 0; i < numVoices; ++i)
        addVoice (new PadVoice());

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

void PadSynthesiser::choke()
{
    for (auto* voice : voices)
        static_cast<PadVoice*> (voice)->choke();
}

PadSound* PadSynthesiser::getPadSound() const
{
    return sounds.isEmpty() ? nullptr : static_cast<PadSound*> (sounds.getFirst().get());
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
