#pragma once

#include <sys/types.h>

namespace nivor {

// What this process leaves behind when a signal ends it: a running engine
// (its whole process group), private working folders and half-written
// temporary files. Each is registered while it exists; the handler that
// InstallExitCleanup sets for SIGTERM, SIGINT, SIGHUP and SIGPIPE ends the
// engine's group, removes what is registered and then ends the process with
// the same signal. The handler uses only async-signal-safe calls.
//
// A few registrations at a time are kept (a process has one working folder
// and writes one file at a time); one beyond those is not cleaned up.

// Sets the handlers (once; later calls do nothing).
void InstallExitCleanup();

// A folder removed with its contents, two levels deep (the private working
// folder and its "astrolog" below). Returns a slot for UnregisterCleanup, or
// -1 when none is free or the path is too long.
int RegisterCleanupFolder(const char* path);

// A file removed (a temporary output). Returns a slot, or -1.
int RegisterCleanupFile(const char* path);

// Forgets a registration (the folder or file is gone or kept on purpose).
void UnregisterCleanup(int slot);

// The process group of the engine now running, or 0 for none.
void SetRunningChildGroup(pid_t group);

} // namespace nivor
