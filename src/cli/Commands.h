#pragma once

#include "CommandBase.h"

// The commands of the administrator's command line, one group a file. A new group is a new file (listed in the
// folder's CMakeLists.txt), its function here, and one entry in commands() of AdminCommands.cpp.
namespace Admin {

QList<Command> CreateCommands();
QList<Command> VersionCommands();
QList<Command> VarsCommands();
QList<Command> RoleCommands();
QList<Command> LoginsCommands();
QList<Command> GroupsCommands();
QList<Command> UsersCommands();
QList<Command> FoldersCommands();
QList<Command> PermsCommands();
QList<Command> UpgradeCommands();

} // namespace Admin
