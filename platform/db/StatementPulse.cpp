#include "StatementPulse.h"

namespace {
StatementPulse* g_current = nullptr;
bool g_beating = false;
}  // namespace

StatementPulse::StatementPulse(std::function<void()> pulse) : pulse_(std::move(pulse)), outer_(g_current) { g_current = this; }

StatementPulse::~StatementPulse() { g_current = outer_; }

void StatementPulse::Beat() {
  if (!g_current || g_beating || !g_current->pulse_) return;
  g_beating = true;
  struct Reset {
    ~Reset() { g_beating = false; }
  } reset;
  g_current->pulse_();
}
