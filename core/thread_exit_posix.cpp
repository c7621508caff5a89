/*
 * Watching and waiting do nothing here, so thread_ stays null.
 */
#include "core/thread_exit.h"

ThreadExitWatch::~ThreadExitWatch() = default;

void ThreadExitWatch::watchCurrentThread() {}

void ThreadExitWatch::waitForExit() {}
