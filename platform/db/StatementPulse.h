#pragma once
// Long work on the main thread (a report's data, a school's ranking) runs statement after
// statement while no event loop turns: the wait window it shows would stand undrawn and its
// Cancel unheard. While a StatementPulse lives, the connection calls it before each statement;
// the pulse redraws the wait window now and then, and stops the work by throwing (EAbort) when
// Cancel was pressed. Pulses nest: the innermost is called. A pulse that runs statements of its
// own is not called again for those.
//
// Work kept in memory for a while (a report's pages built, a school's results worked out) beats
// too, now and then, so its Cancel is heard within a moment. Before a transaction commits, the
// pulse's last word is asked (FinalCheck): a Cancel pressed until then undoes the transaction
// instead of committing it, so a stopped work never ends half-stored nor announced as done.
#include <functional>

class StatementPulse {
 public:
  explicit StatementPulse(std::function<void()> pulse, std::function<void()> finalCheck = {});
  ~StatementPulse();
  StatementPulse(const StatementPulse&) = delete;
  StatementPulse& operator=(const StatementPulse&) = delete;
  // Called before each statement: runs the innermost pulse, if any.
  static void Beat();
  // Called before a transaction commits: runs the innermost pulse's final check (or its pulse),
  // which throws to keep the transaction from being committed.
  static void FinalCheck();

 private:
  std::function<void()> pulse_, final_;
  StatementPulse* outer_ = nullptr;
};
