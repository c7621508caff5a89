// The program's title and version, built into one small translation unit of their own, so a new
// version rebuilds that file and nothing else.
#pragma once

#include <QString>

namespace AppIdentity {

// "VelmoraBoardTool": the name the desktop shows for the program and the failure report's caption.
QString title();

// The version the captions, the About dialog and the program's metadata show.
QString version();

} // namespace AppIdentity
