#pragma once

#include "CommandBase.h"

// The administrator's command line: the console's work without windows, for scripts and headless machines.
//   paperwell-admin COMMAND [options]
// Exit codes: 0 success, 1 the operation failed (the reason on standard error), 2 a usage error.
namespace Admin {

// Runs one command line (without the program name).
int Run(const QStringList& args, Console& console);

} // namespace Admin
