// Winsock for the console's link: started once for the whole program and cleaned up at its end,
// and the system's words for Winsock's codes.
//
// Both the socket and the host lookup (on threads of its own) need Winsock started; this is the
// one place that starts it, so neither has to know whether the other came first.
#pragma once

#include <QString>

namespace WinsockSession {

// Starts Winsock on the first call; later calls only return its result. 0 when it runs, else the
// code WSAStartup gave.
int ensureStarted();

// The system's description of a Winsock code, in the form the failure texts use: its own words
// without the line end and the full stop Windows puts after them. Where the system has no words
// for the code (Wine lacks several), a description of our own in the same form.
QString describe(int code);

} // namespace WinsockSession
