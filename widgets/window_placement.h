// Where the program's windows appear: each in the middle of the screen it opens on.
#pragma once

class QWidget;

void centreOnScreen(QWidget *window);
