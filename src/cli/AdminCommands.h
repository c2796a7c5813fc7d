#pragma once

#include <QStringList>
#include <QTextStream>

// The administrator's command line: the console's work without windows, for scripts and headless machines.
//   paperwell-admin COMMAND [options]
// Exit codes: 0 success, 1 the operation failed (the reason on standard error), 2 a usage error.
namespace Admin {

enum ExitCode { Success = 0, Failed = 1, UsageError = 2 };

// Runs one command line (without the program name). Output goes to out, messages and progress to err; a password
// given with --password-stdin is read from in.
int Run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream& in);

} // namespace Admin
