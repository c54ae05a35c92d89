/*
 * Points SIGINT and SIGTERM at a handler that sets a flag for raised() to poll, and restores the
 * saved actions on destruction.
 */
#include "app/QuitSignals.h"

namespace oreworks::app {
namespace {
// volatile sig_atomic_t is a type that a signal handler may portably write.
volatile std::sig_atomic_t g_quitSignal = 0;
extern "C" void OnQuitSignal(int) { g_quitSignal = 1; }
}  // namespace

QuitSignals::QuitSignals() {
  g_quitSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool QuitSignals::raised() const { return g_quitSignal != 0; }

}  // namespace oreworks::app
