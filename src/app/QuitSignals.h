#pragma once
// SIGINT and SIGTERM, while a QuitSignals lives, only raise a flag: the
// frame loop that polls it ends with the orderly quit (quit hooks, the
// world's last save, the preferences flushed), in the window and headless.
// The previous handlers come back when it is destroyed.
#include <csignal>

namespace oreworks::app {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  bool raised() const;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace oreworks::app
