#pragma once
// Placing a window by its frame (the window manager's title bar and borders), framed or not yet.
#include <QPoint>

class QWidget;

// Puts the window's frame (its title bar's top left corner) at topLeft, also for a window made
// but not framed yet (as in its show), whose move would otherwise place the inside there and the
// frame above it.
void MoveFrameTo(QWidget* window, QPoint topLeft);
// Where the window's frame is (or will be, for a window not framed yet).
QPoint FramePosition(const QWidget* window);
