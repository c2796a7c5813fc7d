#pragma once

#include "MyTypes.h"

// The console's global state and the order in which the program comes up and goes down.

TGeneralVar& GeneralVar();
TMyAppDirInfo& AppDirInfo();
TUserOptions& UserOptions();

// A diagnostic switch fixed when the program is built (cmake -DQPW_DEBUG_MODE=ON); off in the delivered program.
#ifdef QPW_DEBUG_MODE
inline constexpr bool DebugMode = true;
#else
inline constexpr bool DebugMode = false;
#endif

// The running executable's full path.
QString ExecutablePath();
// The folder that holds the language files, skins and sample databases: the program's own folder when they lie
// beside it (the build tree, a program folder copied whole), else the installed data folder beside the program's
// (../share/qir-paperwell-manager from bin), else the program's folder again, as before anything is installed.
QString FindDataDir(const QString& appDir);
// Fills every folder from the executable's path and creates this run's temporary folder (silently: a folder that
// cannot be made only matters to whoever writes into it).
void InitAppDirInfo(TMyAppDirInfo& info, const QString& executablePath);

// Load time: the folders (and the temporary folder), the local time zone read once (PinLocalTimeZone), the cipher
// keys, the connection pool, the default font object.
void InitializeAtLoad(const QString& executablePath = ExecutablePath());
// Shut-down after the settings are saved: every connection closes, the SQL log (when it holds lines) is written
// beside the program, and the temporary folder goes with everything in it.
void FinalizeAtExit();
