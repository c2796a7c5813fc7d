#pragma once

#include "db/ConnInfo.h"

#include <QStringList>

// A small folder tree with users and permissions, written below the system folders of a new product database (0, 19
// and 20 shown, 1 to 18 hidden):
//   21 beta   below it 26 Holder (holds only a recycled document) and 27 Empty
//   22 Alpha  below it 23 Child, below that 24 Hidden (not shown) and below that 25 Below hidden
// Users 1 (login ann, name Ann) and 2 (bob, Bob) in group 1. Permission rows (user:folder:level): ann reads the root
// (1:0:2), edits Alpha (1:22:4) and has full control on Empty (1:27:9); bob reads Alpha (2:22:2) and lists Empty
// (2:27:1); Child inherits (-1:23:8).
void WriteFolderFixture(TConnInfo& c);
// The fixture's folders and permission rows again, as before any command ran; the users and the document stay.
void RestoreFolderFixture(TConnInfo& c);
// The fixture's permission rows again, and no others.
void RestoreFixtureQx(TConnInfo& c);

// Every row that the folder and permission commands write, sorted: "folder id|parent|level|name|visible|type" and
// "qx user:folder:level". Equal before and after a command that changed nothing.
QStringList FolderRows(TConnInfo& c);
// The folder's permission rows as "user:level", sorted.
QStringList QxRowsOf(TConnInfo& c, qint32 folderId);
