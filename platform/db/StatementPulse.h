#pragma once
// Long work on the main thread (a report's data, a school's ranking) runs statement after
// statement while no event loop turns: the wait window it shows would stand undrawn and its
// Cancel unheard. While a StatementPulse lives, the connection calls it before each statement;
// the pulse redraws the wait window now and then, and stops the work by throwing (EAbort) when
// Cancel was pressed. Pulses nest: the innermost is called. A pulse that runs statements of its
// own is not called again for those.
#include <functional>

class StatementPulse {
 public:
  explicit StatementPulse(std::function<void()> pulse);
  ~StatementPulse();
  StatementPulse(const StatementPulse&) = delete;
  StatementPulse& operator=(const StatementPulse&) = delete;
  // Called before each statement: runs the innermost pulse, if any.
  static void Beat();

 private:
  std::function<void()> pulse_;
  StatementPulse* outer_ = nullptr;
};
