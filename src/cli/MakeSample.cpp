// qpw-make-sample DIALOG_FILE OUTPUT_FILE: builds a sample product database (an SQLite file) with the console's
// own creation code, in the language of the dialog file, and fills it with a few groups, users, folders and
// folder permissions so that a new administrator sees a working console at once. An existing output file is
// replaced. Exit code 0 on success, 1 when anything fails (the reason on standard error), 2 for a usage error.

#include "db/DBConnPoolFunc.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "permissions/QxTypes.h"
#include "runtime/Startup.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "support/DateTimeFunc.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

enum { Success = 0, Failed = 1, UsageError = 2 };

// An error was said during the run (sayProblem).
bool ErrorShown = false;

// An error or a warning of the run, on standard error: an error anywhere fails the run; notices stay quiet.
void sayProblem(QTextStream& err, TMessageKind kind, const QString& text) {
    if (kind == TMessageKind::Notice)
        return;
    err << QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
    if (kind == TMessageKind::Error)
        ErrorShown = true;
}

using L = TQXLevel;

// A text in both sample languages.
struct TSampleText {
    const char16_t* English;
    const char16_t* Chinese;
};

// Group 1 is the default group that creation makes; these follow it.
struct TSampleGroup {
    int UnitId;
    TSampleText Name;
};
const TSampleGroup SampleGroups[] = {
    {2, {u"Sales", u"销售部"}},
    {3, {u"Engineering", u"技术部"}},
    {4, {u"Management", u"管理层"}},
};

struct TSampleUser {
    int UserId;
    TSampleText LoginName; // ASCII in both languages
    TSampleText UserName;
    int UnitId;
};
const TSampleUser SampleUsers[] = {
    {1, {u"ann", u"zhang.wei"}, {u"Ann Baker", u"张伟"}, 4}, {2, {u"bob", u"wang.fang"}, {u"Bob Carter", u"王芳"}, 2},
    {3, {u"carol", u"li.wei"}, {u"Carol Diaz", u"李伟"}, 3}, {4, {u"dave", u"liu.yang"}, {u"Dave Evans", u"刘洋"}, 3},
    {5, {u"guest", u"guest"}, {u"Guest", u"访客"}, 1},
};

// Parents come before their children; 0 is the root.
struct TSampleFolder {
    int FolderId;
    int ParentId;
    TSampleText Name;
};
const TSampleFolder SampleFolders[] = {
    {21, 0, {u"Sales", u"销售部"}},
    {22, 21, {u"Customers", u"客户资料"}},
    {23, 21, {u"Contracts 2026", u"2026年合同"}},
    {24, 0, {u"Engineering", u"技术部"}},
    {25, 24, {u"Designs", u"设计文档"}},
    {26, 24, {u"Release Notes", u"发布说明"}},
    {27, 26, {u"Version 1.0", u"1.0 版"}},
    {28, 0, {u"Shared", u"公共资料"}},
    {29, 28, {u"Templates", u"模板"}},
    {30, 28, {u"Company Handbook", u"员工手册"}},
};

// Explicit rights (user, folder, level). A folder listed in InheritingFolders carries only the marker row.
struct TSampleRight {
    int UserId;
    int FolderId;
    TQXLevel Level;
};
const TSampleRight SampleRights[] = {
    // The manager may work on the top of the tree.
    {1, 0, L::QxFull},
    // Sales: the sales people edit, engineering reads; contracts only for the manager and sales.
    {1, 21, L::QxFull},
    {2, 21, L::QxEdit},
    {3, 21, L::QxRead},
    {1, 23, L::QxFull},
    {2, 23, L::QxEditMemo},
    // Engineering: the engineers work, sales may see what is there.
    {1, 24, L::QxFull},
    {3, 24, L::QxFull},
    {4, 24, L::QxEdit},
    {2, 24, L::QxList},
    // Release notes are readable by sales as well.
    {1, 26, L::QxFull},
    {3, 26, L::QxFull},
    {4, 26, L::QxEdit},
    {2, 26, L::QxRead},
    // Shared: everybody reads, the staff adds memos.
    {1, 28, L::QxFull},
    {2, 28, L::QxEditMemo},
    {3, 28, L::QxEditMemo},
    {4, 28, L::QxEditMemo},
    {5, 28, L::QxRead},
    {1, 30, L::QxFull},
    {2, 30, L::QxRead},
    {3, 30, L::QxRead},
    {4, 30, L::QxRead},
    {5, 30, L::QxRead},
};
// These folders take their parent's rights, for every user.
const int InheritingFolders[] = {22, 25, 27, 29};

QString text(const TSampleText& t, bool chinese) { return QString::fromUtf16(chinese ? t.Chinese : t.English); }

// Writes the groups, users, folders and rights into the created database.
void writeSample(TConnInfo& c, bool chinese) {
    TMyQuery q(*c.Conn);

    for (const TSampleGroup& g : SampleGroups)
        ExecSQLText(q, QStringLiteral("insert into dw(unitid,unit) values(?,?)"), false,
                    {g.UnitId, text(g.Name, chinese)});

    for (const TSampleUser& u : SampleUsers)
        ExecSQLText(q, QStringLiteral("insert into czy(userid,loginname,username,unitid) values(?,?,?,?)"), false,
                    {u.UserId, text(u.LoginName, chinese), text(u.UserName, chinese), u.UnitId});

    const QDateTime now = QDateTime::currentDateTime();
    const int date = DateToInt(0, now);
    const int time = TimeToInt(now);
    // Author, keywords and the spare fields are empty texts, as in the system folders' rows.
    const QString empty = QStringLiteral("");
    QHash<int, int> levels{{0, 0}}; // folder id -> flevel
    QHash<int, int> lastIndex;      // parent id -> mindex of its last child so far
    for (const TSampleFolder& f : SampleFolders) {
        const int level = levels.value(f.ParentId) + 1;
        levels.insert(f.FolderId, level);
        const int mindex = ++lastIndex[f.ParentId];
        ExecSQLText(
            q,
            QStringLiteral("insert into folders(folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,"
                           "createddate,createdtime,updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,"
                           "foldervisible,recycled) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            false,
            {f.FolderId, level, text(f.Name, chinese), f.ParentId, empty, empty, date, time, date, time, 0, empty,
             empty, mindex, 90, 1, 0});
    }

    const QString insertRight = QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)");
    for (const TSampleRight& r : SampleRights)
        ExecSQLText(q, insertRight, false, {r.UserId, r.FolderId, int(r.Level)});
    for (int folder : InheritingFolders)
        ExecSQLText(q, insertRight, false, {QxMarkerUserID, folder, int(L::QxInherited)});
}

void fillSample(TConnInfo& c, bool chinese) {
    RunInTransaction(c, [&] { writeSample(c, chinese); });
}

bool removeFile(const QString& path, QTextStream& err) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        err << "Cannot remove " << path << Qt::endl;
        return false;
    }
    return true;
}

int makeSample(const QString& dialogFile, const QString& outputFile, QTextStream& err) {
    if (!QFileInfo::exists(dialogFile)) {
        err << "The language file " << dialogFile << " does not exist." << Qt::endl;
        return Failed;
    }
    const bool chinese = LoadLanguageInfo(dialogFile, QStringLiteral("Info")).CodePage == 936;
    if (const QString problem = LoadLanguageStrings(dialogFile, QStringLiteral("Language")); !problem.isEmpty())
        err << problem << Qt::endl;
    if (GetLanStr(QStringLiteral("SysFolderName0")).isEmpty()) {
        err << "The language file " << dialogFile << " names no system folders." << Qt::endl;
        return Failed;
    }

    // Built beside the output under another name, so that a failure never leaves a half-made sample behind.
    const QString output = QFileInfo(outputFile).absoluteFilePath();
    const QString partial = output + QStringLiteral(".part");
    if (!removeFile(partial, err) || !removeFile(partial + QStringLiteral("-journal"), err))
        return Failed;

    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = partial;
    TConnInfoPtr conn = AddConnInfo(d, true);
    QString error;
    if (!OpenDB(conn, d, {.SkipLookups = true, .MustExist = false}, error)) {
        err << error << Qt::endl;
        return Failed;
    }
    const TCommandResult created = CreateProductDatabase(*conn);
    for (const TCommandMessage& message : created.Messages)
        sayProblem(err, message.Kind, message.Text);
    if (!created.done()) {
        conn->Close();
        removeFile(partial, err);
        return Failed;
    }
    try {
        fillSample(*conn, chinese);
    } catch (const EDatabaseError& e) {
        err << "Cannot write the sample rows: " << e.message() << Qt::endl;
        conn->Close();
        removeFile(partial, err);
        return Failed;
    }
    conn->Close();
    RemoveConnInfo(conn);
    if (ErrorShown) {
        removeFile(partial, err);
        return Failed;
    }

    if (!removeFile(output, err))
        return Failed;
    if (!QFile::rename(partial, output)) {
        err << "Cannot rename " << partial << " to " << output << Qt::endl;
        return Failed;
    }
    return Success;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        err << "Usage: qpw-make-sample DIALOG_FILE OUTPUT_FILE\n"
            << "Builds a sample database in the language of the dialog file (\".dlg\"); an existing output file is "
               "replaced."
            << Qt::endl;
        return UsageError;
    }

    // The boxes of the language files are the run's problems too. Every box takes its default answer.
    SetMsgPresenter([&err](const MsgRequest& r) {
        if (r.icon == MsgIcon::Error || r.icon == MsgIcon::Warning)
            sayProblem(err, r.icon == MsgIcon::Error ? TMessageKind::Error : TMessageKind::Warning, r.text);
        return r.defaultButton;
    });

    InitializeAtLoad();
    const int result = makeSample(args[0], args[1], err);
    err.flush();
    FinalizeAtExit();
    SetMsgPresenter({});
    return result;
}
