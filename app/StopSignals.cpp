/*
 * Installs a handler that merely stores the signal number, which received hands to whoever polls
 * it. The state is global, as a handler gets no object, so keep one instance alive at a time.
 */
#include "app/StopSignals.h"

#include <csignal>

namespace app {

namespace {
// A type the handler may write while the main code reads it.
volatile std::sig_atomic_t stopSignal = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];

void note(int signal) {
  stopSignal = signal;
}
}  // namespace

StopSignals::StopSignals() {
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

int StopSignals::received() const {
  return stopSignal;
}

const char* StopSignals::name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace app
