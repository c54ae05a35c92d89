// Cost of one preference flush that writes N changed keys, beside raw SQLite
// inserts of the same rows. Both use a file in a fresh temp folder with the
// same journal settings (WAL, synchronous=NORMAL) and the same table, so the
// difference is the store's own bookkeeping.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/prefs.h"

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

namespace fs = std::filesystem;

// A folder that lives as long as the benchmark run.
struct TempDir {
  fs::path path;
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable string. If it fails,
  // path stays empty, and the destructor takes that as nothing to delete.
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    // With an error_code, remove_all reports a file error instead of throwing it out of the
    // destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Keys shaped like the game's currency keys.
std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("currency_" + std::to_string(i) + "_ammount");
  return keys;
}

void BM_PrefsFlush_Ours(benchmark::State& state) {
  const int n = int(state.range(0));
  // Declared before the store, so it is destroyed after it: the database closes first and then its
  // folder goes.
  TempDir dir;
  auto opened = platform::Prefs::Open(dir.path / "prefs.db");
  if (!opened.prefs) return state.SkipWithError(opened.message.c_str());
  platform::Prefs& prefs = *opened.prefs;
  const auto keys = Keys(n);
  float value = 0;
  // The first flush, outside the timing, creates all n rows, so the timed flushes rewrite keys
  // that already exist.
  for (const auto& key : keys) prefs.SetFloat(key, value);
  prefs.Flush();
  long allocations = 0;
  for (auto _ : state) {
    // A new value each round (1, 2, 3 and so on) makes every key differ from what the last flush
    // wrote. Without it there would be no changed keys to write.
    value += 1;
    long before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& key : keys) prefs.SetFloat(key, value);
    if (!prefs.Flush()) return state.SkipWithError("flush failed");
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["allocs/flush"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_PrefsFlush_Ours)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void BM_PrefsFlush_Baseline(benchmark::State& state) {
  const int n = int(state.range(0));
  TempDir dir;
  sqlite3* db = nullptr;
  // The chain stops at the first step that fails. The handle is closed on that path too, because
  // sqlite3_open can hand one back even when it reports an error.
  if (sqlite3_open((dir.path / "prefs.db").c_str(), &db) != SQLITE_OK || !Exec(db, "PRAGMA journal_mode=WAL") ||
      !Exec(db, "PRAGMA synchronous=NORMAL") ||
      !Exec(db,
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)"
            " WITHOUT ROWID")) {
    sqlite3_close(db);
    return state.SkipWithError("cannot set up the database");
  }
  // Prepared once, like the store's own statements.
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, ivalue, svalue) VALUES(?1, 1, ?2, NULL)", -1, &insert,
                     nullptr);
  const auto keys = Keys(n);
  float value = 0;
  for (auto _ : state) {
    value += 1;
    // One transaction holds all n inserts, so each iteration pays for a single commit, as one
    // flush does. A statement must be reset after it has run before it can be bound again.
    sqlite3_step(begin);
    sqlite3_reset(begin);
    for (const auto& key : keys) {
      // SQLITE_STATIC means SQLite keeps the pointer and makes no copy. That holds here because
      // keys is not changed until the statements are finalized.
      sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
      // Stores the float's bit pattern, not its number: 1.0f goes in as 1065353216. Passing
      // through uint32_t keeps the widened integer from being negative.
      sqlite3_bind_int64(insert, 2, std::bit_cast<uint32_t>(value));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    int rc = sqlite3_step(commit);
    sqlite3_reset(commit);
    if (rc != SQLITE_DONE) {
      state.SkipWithError("commit failed");
      break;
    }
  }
  // Statements go before the connection, since sqlite3_close refuses to close while any are still
  // open.
  for (sqlite3_stmt* s : {begin, commit, insert}) sqlite3_finalize(s);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PrefsFlush_Baseline)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
