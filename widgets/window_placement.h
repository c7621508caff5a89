// Where the program's windows appear: each in the middle of the screen it opens on; a box in the
// middle of the window it speaks for; all with their title bar on the screen's work area.
#pragma once

class QRect;
class QWidget;

void centreOnScreen(QWidget *window);
// Centred over `over`'s frame, on the work area of the screen `over` is on.
void centreOver(QWidget *window, const QWidget *over);
// A frame moved as little as it takes to lie on the work area (left and top first: the title
// bar, where the window is taken and moved, is what must stay reachable). Pure.
QRect keptOnWorkArea(const QRect &frame, const QRect &workArea);
