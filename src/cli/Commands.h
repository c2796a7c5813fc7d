#pragma once

#include "CommandBase.h"

// The commands of the administrator's command line, one group a file. A new group is a new file with its function
// here and one line in AllCommands.
namespace Admin {

QList<Command> CreateCommands();
QList<Command> VersionCommands();
QList<Command> VarsCommands();
QList<Command> RoleCommands();

} // namespace Admin
