/*
 * Keeps the calling thread's innermost pulse in a thread-local pointer; each pulse links to the
 * one it covered, so they must end in reverse order of their making.
 */
#include "StatementPulse.h"

namespace {
thread_local StatementPulse* g_current = nullptr;  // a pulse is its own thread's
thread_local bool g_beating = false;

struct Beating {
  Beating() { g_beating = true; }
  ~Beating() { g_beating = false; }
};
}  // namespace

StatementPulse::StatementPulse(std::function<void()> pulse, std::function<void()> finalCheck)
    : pulse_(std::move(pulse)), final_(std::move(finalCheck)), outer_(g_current) {
  g_current = this;
}

StatementPulse::~StatementPulse() { g_current = outer_; }

void StatementPulse::Beat() {
  if (!g_current || g_beating || !g_current->pulse_) return;
  // Reset by the destructor, so a pulse that throws does not silence later beats.
  const Beating beating;
  g_current->pulse_();
}

void StatementPulse::FinalCheck() {
  if (!g_current || g_beating) return;
  const std::function<void()>& check = g_current->final_ ? g_current->final_ : g_current->pulse_;
  if (!check) return;
  const Beating beating;
  check();
}
