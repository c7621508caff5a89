// Showing a window offscreen and saving what it draws, for the renderer's pictures.
#pragma once

#include <QString>

#include <functional>

class QDir;
class QWidget;

// Runs the event loop until the condition holds or the time is up; says whether it holds.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// Shows the window, lets it paint, and saves it as FOLDER/NAME at the screen's scale; prints the
// path, or says on stderr why it could not.
bool saveWindow(QWidget *window, const QDir &folder, const QString &name);
