#pragma once
// Windows that fit the screen they open on (a laptop's 1024 x 768, or 1366 x 768 scaled to 125 %
// and 150 %): measured as they are shown, never larger than the free part of the screen.
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Sizes a window from its controls as they now are (styled and filled), never larger than the
// free part of its screen: controls that cannot shrink that far go into a scrolled box, the
// window's row of buttons (above or below them) staying outside it. Gives the free part of the
// screen (an invalid rectangle without a screen).
QRect FitWindowToScreen(QWidget* window);
// The same, once, for a dialog of the program that is not a Tfrm, as it is first shown; kept
// inside the screen where it was placed by hand.
void FitDialogToScreen(QWidget* window);
// Moves a window to topLeft, or as near as keeps its frame wholly inside `avail`.
void KeepWindowInside(QWidget* window, QPoint topLeft, const QRect& avail);
// The window manager's frame around a window (title bar and borders): as the window system tells
// it once the window is framed; before its first show, the frame the program's windows were given
// so far, or an estimate of a desktop's frame while none was shown (none on a display without
// frames, such as the offscreen one, and none for a window without a frame).
QMargins WindowFrame(const QWidget* window);
// Once a window shown now has its frame from the window manager (a moment after it is shown), it
// is made to fit again where the frame turned out larger than was counted: the whole window stays
// on the free part of the screen.
void RefitWhenFramed(QWidget* window);
