/*
 * Converts between seconds and quarter-note positions across tempo changes, and reports a
 * transport's place from that. fromMidiFile stores each accepted tempo with both its position and
 * the seconds elapsed when it starts, so a lookup needs only the entry in force and one linear
 * step from it. TransportPlayHead turns its sample position into seconds, then asks its map for
 * the rest.
 */
#include "TempoMap.h"

#include <algorithm>

namespace zumbelo
{

// Both lists start with an entry at 0 and never end up empty, which the lookups rely on.
TempoMap::TempoMap (double bpm)
    : tempos { { 0.0, 0.0, bpm } }, signatures { { 0.0, 4, 4 } }
{
}

TempoMap TempoMap::fromMidiFile (const juce::MidiFile& file, double defaultBpm)
{
    TempoMap map (defaultBpm);
    const auto ticksPerQuarter = file.getTimeFormat();

    if (ticksPerQuarter <= 0)
        return map;

    juce::MidiMessageSequence meta;

    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (holder->message.isTempoMetaEvent() || holder->message.isTimeSignatureMetaEvent())
                meta.addEvent (holder->message);

    // Events may come from several tracks, and the running sum of seconds below needs them in time
    // order.
    meta.sort();

    for (const auto* holder : meta)
    {
        const auto& message = holder->message;
        const auto ppq = message.getTimeStamp() / ticksPerQuarter;

        if (message.isTempoMetaEvent() && message.getTempoSecondsPerQuarterNote() > 0.0)
        {
            const auto& last = map.tempos.back();
            // From 120 bpm at 0, a change at quarter 4 starts at 0 + 4 * 60 / 120 = 2 seconds.
            const auto seconds = last.seconds + (ppq - last.ppq) * 60.0 / last.bpm;

            // A later event at the same position replaces the earlier one, as a tempo at 0 does
            // the default. last refers to the entry removed here, so seconds is worked out first.
            if (ppq == last.ppq)
                map.tempos.pop_back();

            map.tempos.push_back ({ seconds, ppq, 60.0 / message.getTempoSecondsPerQuarterNote() });
        }
        else if (message.isTimeSignatureMetaEvent())
        {
            int numerator = 4, denominator = 4;
            message.getTimeSignatureInfo (numerator, denominator);

            if (numerator <= 0 || denominator <= 0)
                continue;

            if (ppq == map.signatures.back().ppq)
                map.signatures.pop_back();

            map.signatures.push_back ({ ppq, numerator, denominator });
        }
    }

    return map;
}

const TempoMap::Tempo& TempoMap::tempoAtSeconds (double seconds) const
{
    // Finds the first tempo starting after the time, then steps back one, so a time exactly on a
    // change gets the new tempo. A time before 0 gets the first entry.
    const auto after = std::upper_bound (tempos.begin(), tempos.end(), seconds, [] (double s, const Tempo& t) { return s < t.seconds; });
    return *std::prev (after == tempos.begin() ? std::next (after) : after);
}

const TempoMap::Signature& TempoMap::signatureAtPpq (double ppq) const
{
    const auto after = std::upper_bound (signatures.begin(), signatures.end(), ppq, [] (double p, const Signature& s) { return p < s.ppq; });
    return *std::prev (after == signatures.begin() ? std::next (after) : after);
}

double TempoMap::ppqAt (double seconds) const
{
    const auto& tempo = tempoAtSeconds (seconds);
    // With 60 bpm from quarter 4 at 2 seconds, 3 seconds gives 4 + 1 * 60 / 60 = 5.
    return tempo.ppq + (seconds - tempo.seconds) * tempo.bpm / 60.0;
}

double TempoMap::bpmAt (double seconds) const
{
    return tempoAtSeconds (seconds).bpm;
}

double TempoMap::secondsAt (double ppq) const
{
    // Searches by position instead of seconds; the same list serves, as both rise together.
    const auto after = std::upper_bound (tempos.begin(), tempos.end(), ppq, [] (double p, const Tempo& t) { return p < t.ppq; });
    const auto& tempo = *std::prev (after == tempos.begin() ? std::next (after) : after);
    return tempo.seconds + (ppq - tempo.ppq) * 60.0 / tempo.bpm;
}

juce::AudioPlayHead::TimeSignature TempoMap::signatureAt (double ppq) const
{
    const auto& signature = signatureAtPpq (ppq);
    return { signature.numerator, signature.denominator };
}

//==============================================================================
TransportPlayHead::TransportPlayHead (TempoMap tempoMap, double sampleRate, juce::int64 samplesToPlay)
    : map (std::move (tempoMap)), rate (sampleRate), playingSamples (samplesToPlay)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    // Past the stop the time stays at playingSamples, and on that very sample the transport
    // already reports that it is not playing.
    const auto sample = std::min (position, playingSamples);
    const auto seconds = (double) sample / rate;
    const auto ppq = map.ppqAt (seconds);

    PositionInfo info;
    info.setIsPlaying (position < playingSamples);
    info.setTimeInSamples (sample);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    info.setBpm (map.bpmAt (seconds));
    info.setTimeSignature (map.signatureAt (ppq));
    return info;
}

} // namespace zumbelo
