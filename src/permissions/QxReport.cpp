#include "QxReport.h"

#include "FolderCommands.h"
#include "QxFunc.h"
#include "i18n/LanStr.h"
#include "support/StrFunc.h"
#include "users/UnitFunc.h"
#include "users/UserFunc.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Keeps every node's own level and changed mark while a report loads other levels into the tree, and puts them back
// however the report ends: the tree may hold edits that are not saved yet.
class TKeptTreeQx {
public:
    explicit TKeptTreeQx(const TFolderTree& tree) {
        FKept.reserve(size_t(tree.size()));
        tree.forEach([this](TFolderNode* node) { FKept.push_back({node, node->Data.Qx, node->Data.QxModified}); });
    }
    ~TKeptTreeQx() {
        for (const Kept& kept : FKept) {
            SetNodeQxOnly(kept.Node, kept.Qx);
            SetQxModified(kept.Node, kept.Modified);
        }
    }
    TKeptTreeQx(const TKeptTreeQx&) = delete;
    TKeptTreeQx& operator=(const TKeptTreeQx&) = delete;

private:
    struct Kept {
        TFolderNode* Node;
        TQXLevel Qx;
        bool Modified;
    };
    std::vector<Kept> FKept;
};

// A row of qx on a folder that can give some user a level there: LoadUserQx takes a user's own rows and the
// inheritance markers of any user id, and passes over stored values that are no level.
struct TFolderRow {
    std::optional<qint32> UserID; // nothing for a row without one
    TQXLevel Level;
};

QList<TFolderRow> readFolderRows(TConnInfo& c, qint32 folderId) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select userid,qx from qx where folderid=?"), false, {folderId});
    QList<TFolderRow> rows;
    for (; !q.eof(); q.next()) {
        const std::optional<TQXLevel> level = QxLevelFromInt(q.asInteger(QStringLiteral("qx")));
        if (!level)
            continue;
        const QVariant user = q.fieldByName(QStringLiteral("userid"));
        rows.append({user.isNull() ? std::nullopt : std::optional<qint32>(user.toInt()), *level});
    }
    return rows;
}

// The level LoadUserQx gives a folder for the user: that of the first row it reads for the folder. Nothing when rows
// of different levels could each come first (own rows beside the marker, as another program may leave them): then
// only the order in which the engine returns LoadUserQx's own statement decides.
std::optional<TQXLevel> unambiguousLevel(const QList<TFolderRow>& rows, qint32 userId) {
    std::optional<TQXLevel> found;
    for (const TFolderRow& row : rows) {
        if (row.Level != TQXLevel::QxInherited && row.UserID != userId)
            continue;
        if (found && *found != row.Level)
            return std::nullopt;
        found = row.Level;
    }
    return found.value_or(TQXLevel::QxNone);
}

// The folder and the folders above it, each with its rows.
struct TPathFolder {
    TFolderNode* Node;
    QList<TFolderRow> Rows;
};

std::vector<TPathFolder> readPath(TConnInfo& c, TFolderNode* folder) {
    std::vector<TPathFolder> path;
    for (TFolderNode* node = folder; node; node = node->parent())
        path.push_back({node, readFolderRows(c, node->Data.DBID)});
    return path;
}

// Gives the folder and the folders above it the user's levels, as LoadUserQx would load them. Only those decide the
// folder's effective level, so one user's levels cost a few rows instead of the whole tree; where the rows leave the
// order in doubt, the user's levels are loaded with LoadUserQx itself.
void loadPathQx(TConnInfo& c, TFolderTree& tree, const std::vector<TPathFolder>& path, qint32 userId) {
    for (const TPathFolder& folder : path) {
        const std::optional<TQXLevel> level = unambiguousLevel(folder.Rows, userId);
        if (!level) {
            ResetTreeQx(tree);
            LoadUserQx(c, userId, tree);
            return;
        }
        SetNodeQxOnly(folder.Node, *level);
    }
}

QHash<qint32, QString> unitNames(TConnInfo& c) {
    QHash<qint32, QString> names;
    for (const TUnit& unit : ReadUnits(c, false))
        names.insert(unit.UnitID, unit.Unit);
    return names;
}

// One field of a CSV line.
QString csvField(const QString& text) {
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return needsQuotes.contains(ch); }))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted.append(csvField(field));
    return quoted.join(u',') + QLatin1String("\r\n");
}

// Text for an HTML page, single quotes too, so that it is safe in any place of the page.
QString htmlText(const QString& text) { return text.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;")); }

QString htmlRow(const char* cell, const QStringList& texts) {
    QString row = QStringLiteral("<tr>");
    for (const QString& text : texts)
        row += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(cell), htmlText(text));
    return row + QStringLiteral("</tr>\n");
}

// The page's looks: borders that also show on paper, headers set off from the rows.
const char PageStyle[] = "body { font-family: sans-serif; font-size: 10pt; }\n"
                         "h1 { font-size: 14pt; }\n"
                         "table { border-collapse: collapse; }\n"
                         "th, td { border: 1px solid #808080; padding: 2px 6px; text-align: left; "
                         "vertical-align: top; }\n"
                         "th { background-color: #e0e0e0; }\n";

} // namespace

TFolderQx FolderQx(TFolderNode* node) {
    const TFolderNode* decides = IsQxInherited(node) ? GetQxParent(node) : node;
    return {node, node->Data.Qx, GetEffectiveQx(node), decides->Data.DBID};
}

QString FolderPath(const TFolderNode* node) {
    // A name that holds "/" itself is kept as it is: the path is for reading, the folder id names the folder.
    QStringList names;
    for (; node; node = node->parent())
        names.prepend(node->Data.Title);
    return names.join(u'/');
}

QStringList QxReportColumns(TQxReportKind kind) {
    if (kind == TQxReportKind::User)
        return {QStringLiteral("folder_id"), QStringLiteral("path"), QStringLiteral("own"), QStringLiteral("effective"),
                QStringLiteral("from_id")};
    return {QStringLiteral("user_id"), QStringLiteral("login"),     QStringLiteral("name"),
            QStringLiteral("group"),   QStringLiteral("effective"), QStringLiteral("from_id")};
}

QStringList QxReportHeaders(TQxReportKind kind) {
    if (kind == TQxReportKind::User)
        return {QStringLiteral("Folder ID"), QStringLiteral("Path"), QStringLiteral("Own Level"),
                QStringLiteral("Effective Level"), QStringLiteral("From Folder")};
    return {QStringLiteral("User ID"), QStringLiteral("Login"),           QStringLiteral("Name"),
            QStringLiteral("Group"),   QStringLiteral("Effective Level"), QStringLiteral("From Folder")};
}

TCommandResultWith<TQxReport> MakeUserQxReport(TConnInfo& c, TFolderTree& tree, qint32 userId) {
    TCommandResultWith<TQxReport> result;
    const TCommandResultWith<TUserInfo> user = QxUser(c, userId);
    result.follow(user);
    if (!user.done())
        return result;
    TQxReport report{TQxReportKind::User,
                     userId,
                     FormatText(GetLanStr(QStringLiteral("QxReportOfUser"),
                                          QStringLiteral("Effective permissions of %s (login %s)")),
                                {user.Value.UserName, user.Value.LoginName}),
                     {}};
    const TKeptTreeQx kept(tree);
    ResetTreeQx(tree);
    LoadUserQx(c, userId, tree);
    report.Rows.reserve(tree.size());
    tree.forEach([&report](TFolderNode* node) {
        const TFolderQx qx = FolderQx(node);
        report.Rows.append({QString::number(node->Data.DBID), FolderPath(node), QxLevelName(qx.Own),
                            QxLevelName(qx.Effective), QString::number(qx.From)});
    });
    result.Value = std::move(report);
    return result;
}

TCommandResultWith<TQxReport> MakeFolderQxReport(TConnInfo& c, TFolderTree& tree, qint32 folderId) {
    TCommandResultWith<TQxReport> result;
    const TCommandResultWith<TFolderNode*> shown = ShownFolder(tree, folderId);
    result.follow(shown);
    if (!shown.done())
        return result;
    TFolderNode* folder = shown.Value;
    TQxReport report{TQxReportKind::Folder,
                     folderId,
                     FormatText(GetLanStr(QStringLiteral("QxReportOnFolder"),
                                          QStringLiteral("Effective permissions on the folder %s")),
                                {FolderPath(folder)}),
                     {}};
    const QList<TUserInfo> users = ReadUsers(c, 0);
    const QHash<qint32, QString> units = unitNames(c);
    const std::vector<TPathFolder> path = readPath(c, folder);
    const TKeptTreeQx kept(tree);
    report.Rows.reserve(users.size());
    for (const TUserInfo& user : users) {
        loadPathQx(c, tree, path, user.Userid);
        const TFolderQx qx = FolderQx(folder);
        report.Rows.append({QString::number(user.Userid), user.LoginName, user.UserName, units.value(user.UnitID),
                            QxLevelName(qx.Effective), QString::number(qx.From)});
    }
    result.Value = std::move(report);
    return result;
}

TCommandResultWith<TQxReport> MakeQxReport(TConnInfo& c, TFolderTree& tree, TQxReportKind kind, qint32 id) {
    return kind == TQxReportKind::User ? MakeUserQxReport(c, tree, id) : MakeFolderQxReport(c, tree, id);
}

QString QxReportCsv(const TQxReport& report) {
    QString csv = csvLine(QxReportColumns(report.Kind));
    for (const QStringList& row : report.Rows)
        csv += csvLine(row);
    return csv;
}

QString QxReportHtml(const TQxReport& report, const QStringList& headers) {
    const QString title = htmlText(report.Title);
    // Every element closed, so that XML tools can read the table back as well.
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                                  "<style>\n%2</style>\n</head>\n<body>\n<h1>%1</h1>\n<table>\n<thead>\n")
                       .arg(title, QLatin1String(PageStyle));
    page += htmlRow("th", headers.isEmpty() ? QxReportHeaders(report.Kind) : headers);
    page += QStringLiteral("</thead>\n<tbody>\n");
    for (const QStringList& row : report.Rows)
        page += htmlRow("td", row);
    return page + QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
}
