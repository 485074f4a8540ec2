#pragma once

// The patterns, the chain and the clock as the window edits them, without a processor.

#include "machine/PatternBank.h"

struct PatternBankRig
{
    PatternStore store;
    ChainStore chain;
    SequencerClock clock;
    EditHistory history;
    PatternBank bank { store, chain, clock, history };
};
