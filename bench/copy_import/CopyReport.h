#pragma once
#include <string>
#include <vector>

#include "CopyOptions.h"
#include "CopyPairRun.h"
#include "SourceTables.h"

// What the benchmark prints, as the run goes: lines are flushed at once.

void PrintRunHeader(const CopyOptions& options);
void PrintPairTitle(const PairRun& run);
// Once for each source table, however many pairs read it.
void PrintSource(const SourceTable& source);
void PrintStepHeader();
void PrintCase(const MeasuredCase& measured);
void PrintPairFailure(const PairRun& run);
void PrintNote(const std::string& note);
// The pair's targets, each with YES or NO.
void PrintTargets(const PairRun& run);
// One line a pair with its main rates and targets, and the run's duration.
void PrintSummary(const std::vector<PairRun>& runs, double seconds);
