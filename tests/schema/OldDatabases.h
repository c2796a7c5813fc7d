#pragma once

// Product databases as older releases left them, for the upgrade's tests and its benchmark: the layout of a version
// is the current schema taken back step by step (what each later step adds left out, what it drops still there),
// and the rows are written in that layout, as the product's programs of that version wrote them. Contents are
// compressed as the product compresses them (support/Compression.h): at level 9 before 5.0, rich texts at level 6
// from 5.0 on, as that step leaves them.

#include "db/ConnInfo.h"

#include <QDateTime>

#include <optional>

struct TOldFolder {
    int Id;
    int Parent;
    QString Name;
    QDateTime Created; // invalid: null
    QDateTime Modified;
    int Mindex;
    bool Visible;
};

struct TOldDocument {
    int Id;
    int Folder;
    int Kind; // 0 rich text, 7 the kind whose size its program sets
    QString Name;
    std::optional<QByteArray> Bytes; // the content's bytes, uncompressed; none: the document has no content row
    QDateTime Created;
    QDateTime Modified;
    std::optional<int> FileSize; // what the program stored from 8.03 on
    int ViewCount;               // what the programs counted from 7.11 on
};

struct TOldAttachment {
    int Id;
    int FileId;
    QString Name;
    QByteArray Bytes;
    QString SourcePath;
    QDateTime Modified;
};

struct TOldMemo {
    int FileId;
    int MemoId;
    int UserId;
    QByteArray Text;
    QDateTime Created;
    QDateTime Modified;
};

struct TOldPermission {
    int UserId;
    int FolderId;
    int Level;
};

struct TOldVariable {
    int Id;
    int VInt;
    QString VStr;
};

struct TOldDbRows {
    QList<TOldFolder> Folders; // the root and the system folders 1 to 20 included
    QList<TOldDocument> Documents;
    QList<TOldAttachment> Attachments;
    QList<TOldMemo> Memos;             // written from 6.5 on, when the table came
    QList<TOldPermission> Permissions; // level 3 of the old permissions is level 4 from 6.5 on
    QList<TOldVariable> Variables;     // the old variables; none: the database had no variables table before 8.2
};

// The versions the fixtures are made in.
const QStringList& OldDatabaseVersions();

// A small database with a row for each case the upgrade treats apart: documents of every kind (rich text in RTF and
// in plain text, binary contents, a large one, an empty one, one without a content row, kind 7 with its own size),
// attachments, memos, folders with old date-times (midnight, the last second of a day, a leap day, none at all), a
// tree under the root and under system folders, the subtree of folder 18, the recycle folder 20 with children and
// grandchildren and documents, folders in a cycle and under a parent that is gone, permissions of level 3, old
// variables, names with quotes and Chinese characters.
TOldDbRows SmallOldDatabase();

// A database of many rows in the same shape (the small one's rows, then generated folders and documents); the same
// size and seed always give the same rows.
struct TOldDbSize {
    int Folders = 1000;
    int Documents = 5000;
    quint32 Seed = 20261214;
};
TOldDbRows LargeOldDatabase(const TOldDbSize& size);

// A database of an old layout opened on a connection of its own, without the console's lookups: the layout may lack
// what they read. An SQLite file that does not exist is made. Throws EDatabaseError when it cannot be opened.
TConnInfoPtr OpenOldDatabase(TDBInfo d);
// The description of an SQLite file.
TDBInfo SQLiteFile(const QString& file);

// Writes the tables and rows of the version (one of OldDatabaseVersions()) into the empty database of the open
// connection (SQLite or MariaDB), in one transaction where the engine allows, and the version mark last. Throws
// EDatabaseError.
void MakeOldDatabase(TConnInfo& c, const QString& version, const TOldDbRows& rows);

// Where a folder stands at a version (the upgrade's steps applied up to it): its parent, its depth from 7.5 on, its
// kind from 8.06 on, its recycle flag from 8.01 on.
struct TFolderState {
    int Parent;
    std::optional<int> Level;
    std::optional<int> Kind;
    std::optional<int> Recycled;
};
TFolderState FolderAt(const TOldDbRows& rows, const TOldFolder& folder, const QString& version);
// The folder of a document at a version: from 8.01 on a document of the recycle folder is at the top, recycled.
int DocumentFolderAt(const TOldDocument& document, const QString& version);
// The number of attachments of a document.
int AttachmentCount(const TOldDbRows& rows, int fileId);
// The stored integer date and time of a date-time: 0 and 0 for none.
int IntegerDate(const QDateTime& dt);
int IntegerTime(const QDateTime& dt);
