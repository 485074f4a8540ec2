/*
 * Translates the host's CLAP transport into JUCE's position info, leaving optional fields unset
 * where the host's flags do not vouch for them. Each call reads through the pointer given to set,
 * so that event must still be alive. moveTo comes after set, which puts the offset back to 0.
 */
#include "TransportPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    if (transport == nullptr)
        return {};

    const auto& t = *transport;
    const auto has = [&t] (uint32_t flag) { return (t.flags & flag) != 0; };
    const auto beats = [] (clap_beattime b) { return (double) b / (double) CLAP_BEATTIME_FACTOR; };

    PositionInfo info;
    info.setIsPlaying (has (CLAP_TRANSPORT_IS_PLAYING));
    info.setIsRecording (has (CLAP_TRANSPORT_IS_RECORDING));

    if (has (CLAP_TRANSPORT_HAS_TEMPO))
        info.setBpm (t.tempo);

    if (has (CLAP_TRANSPORT_HAS_BEATS_TIMELINE))
    {
        const auto bpm = has (CLAP_TRANSPORT_HAS_TEMPO) ? t.tempo : 120.0;
        // At 120 bpm and 48000 Hz, an offset of 24000 samples adds 24000 * 120 / (60 * 48000) = 1
        // quarter note. Without a host tempo, 120 serves this sum alone and the reported bpm stays
        // unset.
        info.setPpqPosition (beats (t.song_pos_beats) + offset * bpm / (60.0 * sampleRate));
        info.setPpqPositionOfLastBarStart (beats (t.bar_start));
        info.setBarCount (t.bar_number);

        if (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE))
        {
            info.setIsLooping (true);
            info.setLoopPoints (LoopPoints { beats (t.loop_start_beats), beats (t.loop_end_beats) });
        }
    }

    if (has (CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && t.tsig_num > 0 && t.tsig_denom > 0)
        info.setTimeSignature (TimeSignature { t.tsig_num, t.tsig_denom });

    return info;
}
