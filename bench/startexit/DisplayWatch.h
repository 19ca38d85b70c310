#pragma once
// The windows mapped on an X display (DISPLAY), looked for every 2 ms; apart from
// the rest, since Xlib's names (Status, None, DisplayWidth) clash with the program's.
#include <QString>
#include <memory>
#include <sys/types.h>

class TDisplayWatch {
 public:
  TDisplayWatch();
  ~TDisplayWatch();
  TDisplayWatch(const TDisplayWatch&) = delete;
  TDisplayWatch& operator=(const TDisplayWatch&) = delete;
  bool Ok() const;
  // Waits until a top-level window (or a window manager's frame's client) whose title contains
  // `title` is mapped, or the process `pid` ends, or timeoutMs pass; the window, or 0.
  unsigned long WaitMapped(const QString& title, pid_t pid, int timeoutMs);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d_;
};
