// Whether a terminal's exclusive mode is set already, the one thing about it the serial device
// asks that only some systems answer (Linux's TIOCGEXCL); setting and clearing it (TIOCEXCL,
// TIOCNXCL) every Unix has. One file per system answers (exclusive_mode_linux.cpp).
#pragma once

namespace ExclusiveMode {

// Whether the terminal open on the descriptor is in exclusive mode now; false when the system
// cannot tell.
bool isSet(int fd);

} // namespace ExclusiveMode
