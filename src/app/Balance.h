#pragma once
// `oreworks balance`: a set of seeded autoplay runs for tuning the game.
//
// The command starts one copy of the program per run (`balance ... --run K`),
// as many at a time as --jobs (one per core by default). Run K plays the
// whole game headless from a fresh temporary data folder (never the
// player's; removed afterwards) with seed S + K and the --set overrides,
// while a BalanceProbe records its timeline and milestones; it writes its
// rows into DIR/.balance-runs/. Once every run has ended well, the command
// joins the rows in run order into DIR/timelines.csv and DIR/milestones.csv
// (each written beside and renamed into place) and DIR/balance.json (what was
// run: runs, minutes, seed, the overrides, the version), and removes the
// run folder.
//
// | outcome                                   | exit | what is left in DIR               |
// |-------------------------------------------|------|-----------------------------------|
// | every run played                          | 0    | the two tables and balance.json   |
// | bad arguments, a refused --set, an output | 2    | nothing new                       |
// | folder that cannot be used or that        |      |                                   |
// | already holds results                     |      |                                   |
// | a run failed (its exit status is not 0)   | 1    | run-K.log, the failed run's output|
// | SIGINT or SIGTERM                         | 1    | nothing new: the runs are stopped |
#include "app/CommandLine.h"

namespace oreworks::app {

int RunBalance(const Options& options);

}  // namespace oreworks::app
