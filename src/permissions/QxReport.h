#pragma once

#include "FolderTree.h"
#include "QxTypes.h"
#include "db/ConnInfo.h"
#include "support/CommandResult.h"

#include <QList>
#include <QString>
#include <QStringList>

// Who can see what: one user's effective level on every folder, or every user's on one folder, read from the same
// model the user manager shows (the tree's levels as LoadUserQx loads them and GetEffectiveQx makes of them), so
// that a report never disagrees with the window. Reports are built on a tree the caller owns and leave every node's
// own level and changed mark as they were: the user manager passes its tree with the selected user's unsaved edits.

// One user's permission on one folder.
struct TFolderQx {
    const TFolderNode* Node = nullptr;
    TQXLevel Own = TQXLevel::QxNone;       // the level the user manager shows for the folder
    TQXLevel Effective = TQXLevel::QxNone; // what the folder's ancestors make of it
    qint32 From = 0;                       // the folder whose own level gives the effective one
};
// The permission the node's levels in the tree give.
TFolderQx FolderQx(TFolderNode* node);

// The folder names from the top-level node down to the node, joined by "/".
QString FolderPath(const TFolderNode* node);

enum class TQxReportKind {
    User,   // one user across all folders
    Folder, // one folder across all users
};

// A report as a table of texts, ready to be written or shown.
struct TQxReport {
    TQxReportKind Kind = TQxReportKind::User;
    qint32 SubjectID = 0; // the user's or the folder's id
    QString Title;        // names the user or the folder, in the current language
    QList<QStringList> Rows;
};

// The columns of a report as scripts read them, in every language: for a user folder_id, path, own, effective,
// from_id; for a folder user_id, login, name, group, effective, from_id.
QStringList QxReportColumns(TQxReportKind kind);
// The same columns as people read them (English; the windows translate them).
QStringList QxReportHeaders(TQxReportKind kind);

// One row per folder of the tree, in its order: the folder's id and path, the user's own level, the effective level
// and the folder that decides, the levels by QxLevelName. Refused with "NoSuchUser" when the database has no such
// user. Read errors propagate (the tree's levels are restored first).
TCommandResultWith<TQxReport> MakeUserQxReport(TConnInfo& c, TFolderTree& tree, qint32 userId);
// One row per user, by user name: id, login, name, group, the effective level on the folder and the folder that
// decides. Refused with "FolderNotShown" when the tree does not show the folder. Read errors propagate (the tree's
// levels are restored first).
TCommandResultWith<TQxReport> MakeFolderQxReport(TConnInfo& c, TFolderTree& tree, qint32 folderId);
// The report of the kind on the user or folder of the id.
TCommandResultWith<TQxReport> MakeQxReport(TConnInfo& c, TFolderTree& tree, TQxReportKind kind, qint32 id);

// The report as CSV (RFC 4180): a header line of QxReportColumns, then the rows; a field with a comma, a double
// quote, a carriage return or a line feed is put in double quotes, its double quotes doubled; every line ends in
// CR LF. Written as UTF-8 without a byte order mark.
QString QxReportCsv(const TQxReport& report);
// The report as one HTML page that needs nothing else: UTF-8, its style inside, no scripts, no links; the title as
// the page's title and heading, then a table with the headers given (QxReportHeaders when none). Every text is
// escaped.
QString QxReportHtml(const TQxReport& report, const QStringList& headers = {});
