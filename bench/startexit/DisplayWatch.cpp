/*
 * Waits for a window with a given title to become visible on the X display, by polling the window
 * tree over its own Xlib connection. Each round searches the root's children and their children,
 * then checks whether the watched process has ended. Ok() must be true before WaitMapped, which
 * uses the connection without testing it.
 */
#include "DisplayWatch.h"

#include <QElapsedTimer>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

struct TDisplayWatch::TImpl {
  Display* dpy = nullptr;

  QString Name(Window w) {
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    // The length counts 32-bit units, so at most 4096 bytes of title are read.
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
      name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
      XFree(data);
    }
    if (name.isEmpty()) {
      char* plain = nullptr;
      if (XFetchName(dpy, w, &plain) && plain) {
        name = QString::fromLocal8Bit(plain);
        XFree(plain);
      }
    }
    return name;
  }
  // The window or one of its children (a frame's client) titled so.
  Window Titled(Window w, const QString& title) {
    if (Name(w).contains(title)) return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n && !found; ++i)
        if (Name(children[i]).contains(title)) found = children[i];
      if (children) XFree(children);
    }
    return found;
  }
};

// The handler applies to the whole process; Xlib's default one would exit on such an error.
TDisplayWatch::TDisplayWatch() : d_(std::make_unique<TImpl>()) {
  // A window gone between the listing and the look at it is no error.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  d_->dpy = XOpenDisplay(nullptr);
}

TDisplayWatch::~TDisplayWatch() {
  if (d_->dpy) XCloseDisplay(d_->dpy);
}

bool TDisplayWatch::Ok() const { return d_->dpy != nullptr; }

// Returns 0 both on timeout and when the process ends first. The title need only be contained in
// the window's name.
unsigned long TDisplayWatch::WaitMapped(const QString& title, pid_t pid, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    // The windows shown: the root's children and theirs (a window manager's frames' clients).
    Window root = 0, parent = 0, *top = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d_->dpy, DefaultRootWindow(d_->dpy), &root, &parent, &top, &n)) {
      for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_->dpy, top[i], &a) || a.map_state != IsViewable) continue;
        // The match may be a child of the viewable frame, so its own map state is checked too.
        if (const Window w = d_->Titled(top[i], title)) {
          XWindowAttributes c{};
          if (XGetWindowAttributes(d_->dpy, w, &c) && c.map_state == IsViewable) found = w;
        }
      }
      if (top) XFree(top);
    }
    if (found) return found;
    siginfo_t info{};
    // WNOWAIT leaves the exit status for the caller to collect. With WNOHANG the call also returns
    // 0 while the child runs, so si_pid, zeroed beforehand, tells the cases apart.
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return 0;
    usleep(2000);
  }
  return 0;
}
