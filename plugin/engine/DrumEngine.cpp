#include "DrumEngine.h"

#include <algorithm>

namespace
{
/** The effect tracks serve pads 2 to 5; the third track's filters are a little gentler. */
constexpr int firstTrackPad = 1;
constexpr std::array<int, DrumEngine::numPads - DrumEngine::numTracks> directPads { 0, 5, 6, 7 };
const std::array<double, DrumEngine::numTracks> trackQ { 1.0, 1.0, 1.0 / juce::MathConstants<double>::sqrt2, 1.0 };

constexpr float silentTail = 1.0e-6f;         // -120 dBFS
}

DrumEngine::DrumEngine (const PluginParameters& p)
    : parameters (p)
{
    reverbParameters.roomSize = 0.8f;
    reverbParameters.damping = 1.0f;
    reverbParameters.wetLevel = 0.33f;
    reverbParameters.dryLevel = 0.7f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
}

void DrumEngine::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;

    for (auto& s : synth)
        s.setCurrentPlaybackSampleRate (sampleRate);

    // Settings first: the new rate then starts the reverbs at them instead of gliding there.
    reverbParameters.wetLevel = parameters.rev.load();

    for (int t = 0; t < numTracks; ++t)
        reverbs.setParameters (t, reverbParameters);

    reverbs.prepare (sampleRate);

    TrackFlags playable {};

    for (size_t t = 0; t < playable.size(); ++t)
        playable[t] = parameters.isRev.load() && parameters.eff[t].load();

    provideMemoryOf (playable);

    for (auto& pair : fxBuffers)
        pair.setSize (2, maxBlockSize);

    laneSignals.malloc ((size_t) (2 * maxBlockSize));
    unheardBuffer.setSize (2, maxBlockSize);
    events.reserve (maxEventsPerBlock);
    sequencer.prepare (sampleRate);
    patternParameterSeen = -1;

    designedHighCut = designedLowCut = 0.0;
    updateFilterDesigns();
    preparedBlockSize = maxBlockSize;
}

void DrumEngine::provideReverbMemory (const TrackFlags& playable) const noexcept
{
    if (std::this_thread::get_id() != renderingThread.load (std::memory_order_relaxed))
        provideMemoryOf (playable);
}

void DrumEngine::provideMemoryOf (const TrackFlags& playable) const noexcept
{
    // The tracks' reverbs share their memory.
    if (std::find (playable.begin(), playable.end(), true) != playable.end())
        reverbs.provideMemoryNow();
}

void DrumEngine::render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& notes, const PadChannels& channels,
                         const Transport& transport)
{
    renderingThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    for (auto& pair : fxBuffers)
        pair.clear();   // new memory is not zeroed, and the tracks add to it

    pads = snapshot();
    events.clear();
    events.addMidi (notes, pads);
    addSequencerSteps (transport, notes, output.getNumSamples());

    for (size_t k = 0; k < numPads; ++k)
        synth[k].mix = { pads[k].volume, pads[k].pan, pads[k].decay, pads[k].tone, pads[k].velocityResponse, pads[k].layerOrder };

    const int numSamples = output.getNumSamples();

    for (int start = 0; start < numSamples; start += preparedBlockSize)
        renderPiece (output, start, std::min (preparedBlockSize, numSamples - start), channels);
}

void DrumEngine::addSequencerSteps (const Transport& host, const juce::MidiBuffer& notes, int numSamples) noexcept
{
    // The clock counts every block while it runs, heard or not.
    const auto own = clock.next (numSamples, sampleRate);
    const auto pattern = wantedPattern (notes);

    if (! parameters.isSeq.load (std::memory_order_relaxed))
    {
        sequencer.stop();
        publishPosition();
        return;
    }

    // The host's transport leads while it plays; a switch from one to the other starts afresh.
    const auto& transport = host.playing ? host : own;

    if (host.playing != followingHost)
        sequencer.stop();

    followingHost = host.playing;

    // The steps of one instant start together, as the notes of a chord do.
    const auto chainOn = parameters.isChain.load (std::memory_order_relaxed);
    const auto& steps = sequencer.process (transport, numSamples, patterns, pattern, chainOn ? &chain : nullptr);

    for (size_t first = 0, next = 0; first < steps.size(); first = next)
    {
        for (next = first + 1; next < steps.size() && steps[next].sampleOffset == steps[first].sampleOffset;)
            ++next;

        events.addTriggers (steps.data() + first, (int) (next - first), pads);
    }

    publishPosition();
}

int DrumEngine::wantedPattern (const juce::MidiBuffer& notes) noexcept
{
    const auto parameter = parameters.pattern.load (std::memory_order_relaxed) - 1;

    if (parameter != patternParameterSeen)
        patternParameterSeen = patternWanted = parameter;

    for (const auto metadata : notes)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn() && juce::isPositiveAndBelow (message.getNoteNumber() - firstPatternNote, numPatterns))
            patternWanted = message.getNoteNumber() - firstPatternNote;
    }

    return patternWanted;
}

static_assert (std::atomic<double>::is_always_lock_free, "the rendering thread publishes its position without a lock");

void DrumEngine::publishPosition() noexcept
{
    playing.ppq.store (sequencer.lastPosition(), std::memory_order_relaxed);
    playing.origin.store (sequencer.patternOrigin(), std::memory_order_relaxed);
    playing.entry.store (sequencer.entryPlaying(), std::memory_order_relaxed);
    playing.pattern.store (sequencer.patternPlaying(), std::memory_order_release);
}

bool DrumEngine::isNoteSounding (int note) const noexcept
{
    for (size_t k = 0; k < numPads; ++k)
        if (livePads[k].note.load (std::memory_order_relaxed) == note && synth[k].isSounding())
            return true;

    return false;
}

Sequencer::Position DrumEngine::playingPosition() const noexcept
{
    const auto pattern = playing.pattern.load (std::memory_order_acquire);

    if (pattern < 0)
        return {};

    const auto fromOrigin = playing.ppq.load (std::memory_order_relaxed) - playing.origin.load (std::memory_order_relaxed);
    auto at = Sequencer::positionAt (fromOrigin, patterns.stepLength (pattern), patterns.swing (pattern));
    at.pattern = pattern;
    at.entry = playing.entry.load (std::memory_order_relaxed);
    return at;
}

PadEvents::Snapshot DrumEngine::snapshot() const noexcept
{
    PadEvents::Snapshot snap;

    for (size_t k = 0; k < numPads; ++k)
    {
        snap[k].note = livePads[k].note.load (std::memory_order_relaxed);
        snap[k].pitch = juce::jlimit (minPitch, maxPitch, parameters.pit[k].load (std::memory_order_relaxed));
        snap[k].volume = parameters.vol[k].load (std::memory_order_relaxed);
        snap[k].pan = parameters.pan[k].load (std::memory_order_relaxed);
        snap[k].chokeGroup = livePads[k].chokeGroup.load (std::memory_order_relaxed);
        snap[k].decay = parameters.decay[k].load (std::memory_order_relaxed);
        snap[k].tone = parameters.tone[k].load (std::memory_order_relaxed);
        snap[k].velocityResponse = parameters.vsens[k].load (std::memory_order_relaxed);
        snap[k].layerOrder = livePads[k].layerOrder.load (std::memory_order_relaxed);
    }

    return snap;
}

void DrumEngine::renderPiece (juce::AudioBuffer<float>& output, int start, int numSamples, const PadChannels& channels)
{
    // Every pad renders into a view of the piece.
    pieceEvents = events.between (start, numSamples);
    pieceStart = start;
    pointPadsAt (output, start, numSamples, channels);

    TrackSettings settings;
    settings.highPass = parameters.isHi.load (std::memory_order_relaxed);
    settings.lowPass = parameters.isNo.load (std::memory_order_relaxed);
    settings.reverb = parameters.isRev.load (std::memory_order_relaxed);
    updateFilterDesigns();

    reverbParameters.wetLevel = parameters.rev.load (std::memory_order_relaxed);
    const bool anyEffect = settings.highPass || settings.lowPass || settings.reverb;

    // Each switch is read once for the piece: a track renders either through its effects or
    // directly, never both or neither, whenever another thread flips it.
    lanes::Flags withEffects {};

    for (size_t t = 0; t < numTracks; ++t)
        withEffects[t] = anyEffect && parameters.eff[t].load (std::memory_order_relaxed);

    renderTracks (withEffects, settings, numSamples);

    // Each track joins its target in turn: a track without effects sounds as a direct pad does.
    for (size_t t = 0; t < numTracks; ++t)
    {
        const auto pad = t + firstTrackPad;
        auto& target = *padTarget[pad];

        if (! withEffects[t])
        {
            renderPad (pad, target, numSamples);
            continue;
        }

        for (int ch = 0; ch < target.getNumChannels(); ++ch)
            target.addFrom (ch, 0, fxBuffers[t], ch, 0, numSamples);

        fxBuffers[t].clear();
    }

    for (const auto pad : directPads)
        renderPad ((size_t) pad, *padTarget[(size_t) pad], numSamples);

    // The master level acts on every pair once: each view that is its own pad's.
    const auto level = parameters.level.load (std::memory_order_relaxed);

    for (size_t k = 0; k < numPads; ++k)
        if (padTarget[k] == &padView[k])
            padView[k].applyGain (level);
}

void DrumEngine::pointPadsAt (juce::AudioBuffer<float>& output, int start, int numSamples, const PadChannels& channels)
{
    if (channels != pointedChannels)
    {
        for (size_t k = 0; k < numPads; ++k)
            firstOnChannels[k] = (size_t) std::distance (channels.begin(), std::find (channels.begin(), channels.begin() + (int) k, channels[k]));

        pointedChannels = channels;
    }

    for (size_t k = 0; k < numPads; ++k)
    {
        const auto first = channels[k];
        const auto earlier = firstOnChannels[k];

        if (earlier < k)
        {
            padTarget[k] = padTarget[earlier];
        }
        else if (juce::isPositiveAndBelow (first, output.getNumChannels()))
        {
            padView[k].setDataToReferTo (output.getArrayOfWritePointers() + first,
                                         std::min (2, output.getNumChannels() - first), start, numSamples);
            padTarget[k] = &padView[k];
        }
        else
        {
            // Nothing is rendered yet: clearing it for every piece keeps what is added from growing.
            unheardView.setDataToReferTo (unheardBuffer.getArrayOfWritePointers(), 2, 0, numSamples);
            unheardView.clear();
            padTarget[k] = &unheardView;
        }
    }
}

void DrumEngine::renderPad (size_t pad, juce::AudioBuffer<float>& target, int numSamples)
{
    // The pad renders up to each event that concerns it, takes the event, and renders on: its
    // triggers, the chokes other pads' triggers cause, and the MIDI its voices follow.
    const auto [first, last] = pieceEvents;
    int rendered = 0;

    for (auto* event = first; event != last; ++event)
    {
        if (event->kind != PadEvents::Kind::midi && event->pad != (int) pad)
            continue;

        renderUntil (pad, target, rendered, event->offset - pieceStart);

        switch (event->kind)
        {
            case PadEvents::Kind::midi:
                synth[pad].handle (event->message());
                break;

            case PadEvents::Kind::choke:
                synth[pad].choke();
                break;

            case PadEvents::Kind::trigger:
                // The note plays at the pad's pitch of this block, which its voice reads as it starts.
                livePads[pad].appliedPitch.store (pads[pad].pitch, std::memory_order_relaxed);
                synth[pad].trigger (event->midiChannel, pads[pad].note, event->velocity);
                break;
        }
    }

    renderUntil (pad, target, rendered, numSamples);
}

void DrumEngine::renderUntil (size_t pad, juce::AudioBuffer<float>& target, int& rendered, int offset)
{
    if (offset > rendered)
        synth[pad].render (target, rendered, offset - rendered);

    rendered = std::max (rendered, offset);
}

void DrumEngine::updateFilterDesigns()
{
    // Designed for the host's rate, and kept below Nyquist whatever the pair. Redesigned only
    // when a frequency or the rate has changed.
    const auto nyquistLimit = 0.499 * sampleRate;
    const auto highCut = juce::jlimit (1.0, nyquistLimit, (double) parameters.high.load (std::memory_order_relaxed));
    const auto lowCut = juce::jlimit (1.0, nyquistLimit, (double) parameters.notch.load (std::memory_order_relaxed));

    if (highCut == designedHighCut && lowCut == designedLowCut)
        return;

    for (int t = 0; t < numTracks; ++t)
    {
        const auto q = trackQ[(size_t) t];

        for (auto& filter : highPass)
            filter.setCoefficients (t, juce::IIRCoefficients::makeHighPass (sampleRate, highCut, q));

        for (auto& filter : lowPass)
            filter.setCoefficients (t, juce::IIRCoefficients::makeLowPass (sampleRate, lowCut, q));
    }

    designedHighCut = highCut;
    designedLowCut = lowCut;
}

void DrumEngine::renderTracks (const lanes::Flags& withEffects, const TrackSettings& settings, int numSamples)
{
    // The tracks with effects render into pairs of their own; their effects then run side by
    // side, a track to a lane, each lane as the track's own filters and reverb would.
    lanes::Flags running {}, inputSilent {};

    for (size_t t = 0; t < numTracks; ++t)
    {
        if (! withEffects[t])
            continue;

        renderPad (t + firstTrackPad, fxBuffers[t], numSamples);

        // Once a track's input is silent (no voice wrote to it) and its tail has died away, its
        // effects have nothing left to do.
        inputSilent[t] = fxBuffers[t].hasBeenCleared();
        running[t] = ! (effectsSleep && inputSilent[t] && trackIdle[t]);
    }

    if (std::find (running.begin(), running.end(), true) == running.end())
        return;

    auto* left = laneSignals.get();
    auto* right = left + preparedBlockSize;

    for (size_t t = 0; t < numTracks; ++t)
    {
        const auto* l = fxBuffers[t].getReadPointer (0);
        const auto* r = fxBuffers[t].getReadPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i][t] = running[t] ? l[i] : 0.0f;
            right[i][t] = running[t] ? r[i] : 0.0f;
        }
    }

    const auto keep = lanes::keptWhereNot (running);

    for (auto* filters : { settings.highPass ? &highPass : nullptr, settings.lowPass ? &lowPass : nullptr })
    {
        if (filters != nullptr)
        {
            (*filters)[0].process (left, numSamples, keep);
            (*filters)[1].process (right, numSamples, keep);
        }
    }

    if (settings.reverb)
    {
        for (size_t t = 0; t < numTracks; ++t)
            if (running[t])
                reverbs.setParameters ((int) t, reverbParameters);

        reverbs.process (left, right, running, numSamples);
    }

    for (size_t t = 0; t < numTracks; ++t)
    {
        if (! running[t])
            continue;

        auto* l = fxBuffers[t].getWritePointer (0);
        auto* r = fxBuffers[t].getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = left[i][t];
            r[i] = right[i][t];
        }

        const bool wasIdle = trackIdle[t];
        trackIdle[t] = inputSilent[t] && fxBuffers[t].getMagnitude (0, numSamples) < silentTail;

        // A track falling asleep empties its effects, so that it wakes exactly as they would
        // sound from silence.
        if (trackIdle[t] && ! wasIdle && effectsSleep)
            silenceEffects ((int) t);
    }
}

void DrumEngine::silenceEffects (int track) noexcept
{
    reverbs.silence (track);

    for (auto* filters : { &highPass, &lowPass })
        for (auto& filter : *filters)
            filter.silence (track);
}
