// perms show, set, inherit, revoke, report: the users' permission levels on the folders of the tree.
#include "Commands.h"

#include "permissions/FolderCommands.h"
#include "permissions/QxFunc.h"
#include "permissions/QxReport.h"
#include "support/PathFunc.h"

namespace Admin {
namespace {

const QString UserOption = QStringLiteral("user");
const QString FolderOption = QStringLiteral("folder");
const QString FormatOption = QStringLiteral("format");
const QString OutputOption = QStringLiteral("output");

// The id given with an option that names a user or a folder; nothing (and what is wrong on standard error) when it
// is missing, no number or given twice: a usage error.
std::optional<qint32> idOption(Context& c, const QString& option) {
    // values() returns every occurrence of the option, so a repeated --user is caught here instead
    // of one value being taken silently.
    const QStringList values = c.parser.values(option);
    if (values.isEmpty()) {
        c.err() << "--" << option << " ID is missing." << Qt::endl;
        return std::nullopt;
    }
    if (values.size() > 1) {
        c.err() << "--" << option << " is given more than once";
        if (option == UserOption)
            c.err() << ": it is the id of the product's user here, and the login comes with --login";
        c.err() << "." << Qt::endl;
        return std::nullopt;
    }
    // Parsing and its error message go through NumberArgument, labelled with the option, for
    // example "--folder".
    return NumberArgument(c, values.first(), "--" + option);
}

// A permission as the plain listing shows it: folder id, own level, effective level, the folder that decides, and
// the folder's name, separated by tabs.
void printFolderQx(QTextStream& out, const TFolderQx& qx) {
    // From is the id of the folder whose own level decides the effective one; the title goes
    // through PlainField like the other listings' free-text fields.
    out << qx.Node->Data.DBID << "\t" << QxLevelName(qx.Own) << "\t" << QxLevelName(qx.Effective) << "\t" << qx.From
        << "\t" << PlainField(qx.Node->Data.Title) << "\n";
}

QJsonObject folderQxObject(const TFolderQx& qx) {
    // The JSON object carries no folder name, unlike the plain line.
    return {{QStringLiteral("folder"), qx.Node->Data.DBID},
            {QStringLiteral("own"), QxLevelName(qx.Own)},
            {QStringLiteral("effective"), QxLevelName(qx.Effective)},
            {QStringLiteral("from"), qx.From}};
}

int runPermsShow(Context& c) {
    // Both ids are checked before WithFolderTree connects, so a usage error exits with UsageError
    // without touching the database.
    const std::optional<qint32> user = idOption(c, UserOption);
    if (!user)
        return UsageError;
    std::optional<qint32> folder;
    // The assignment inside the condition stores the parsed folder id; only a given but bad
    // --folder ends the command.
    if (c.parser.isSet(FolderOption) && !(folder = idOption(c, FolderOption)))
        return UsageError;
    return WithFolderTree(c, [&](TConnInfo& conn, TFolderTree& tree) {
        // An unknown user stops the command with Report's exit code before any level is loaded.
        if (const TCommandResultWith<TUserInfo> found = QxUser(conn, *user); !found.done())
            return Report(c.console, found);
        std::vector<TFolderNode*> nodes;
        if (folder) {
            // ShownFolder fails for an id that the tree does not show, and that failure is
            // reported as it is.
            const TCommandResultWith<TFolderNode*> shown = ShownFolder(tree, *folder);
            if (!shown.done())
                return Report(c.console, shown);
            nodes.push_back(shown.Value);
        } else {
            nodes = tree.nodes();
        }
        // FolderQx takes only a node, so the user's levels must be loaded into the tree before the
        // loop below reads them.
        LoadUserQx(conn, *user, tree);
        QList<TFolderQx> levels;
        for (TFolderNode* node : nodes)
            levels.append(FolderQx(node));
        PrintListing(c, levels, folderQxObject, printFolderQx);
        return int(Success);
    });
}

// The levels perms set writes: those of the user manager's permission boxes, and inherited. The placeholders 5 to 7
// are never written.
std::optional<TQXLevel> settableLevel(Context& c, const QString& text) {
    const std::optional<TQXLevel> level = QxLevelFromText(text);
    // A name or number that parses to one of the placeholders, such as "qx6" or "6", is rejected
    // just like text that does not parse.
    if (level && *level != TQXLevel::Qx5 && *level != TQXLevel::Qx6 && *level != TQXLevel::Qx7)
        return level;
    c.err() << "The level must be none, list, read, editmemo, edit, full or inherited (or their numbers 0, 1, 2, 3, "
               "4, 9 and 8), not \""
            << text << "\"." << Qt::endl;
    return std::nullopt;
}

int runPermsSet(Context& c) {
    const std::optional<qint32> user = idOption(c, UserOption);
    // Each check runs only when the one before it succeeded, so at most one usage error is
    // printed.
    const std::optional<qint32> folder = user ? idOption(c, FolderOption) : std::nullopt;
    // The level is the command's single word; value(0) gives an empty text when no word is there.
    const std::optional<TQXLevel> level = folder ? settableLevel(c, c.words.value(0)) : std::nullopt;
    if (!level)
        return UsageError;
    return WithFolderTree(c, [&](TConnInfo& conn, TFolderTree& tree) {
        if (Report(c.console, SetUserQxCommand(conn, tree, *user, *folder, *level)) != Success)
            return int(Failed);
        // The folder is printed after the change, showing the levels as they now stand.
        printFolderQx(c.out(), FolderQx(tree.find(*folder)));
        return int(Success);
    });
}

int runPermsInherit(Context& c) {
    const std::optional<qint32> folder = idOption(c, FolderOption);
    if (!folder)
        return UsageError;
    // The command only reports InheritFolderCommand's result; it prints no listing.
    return WithFolderTree(c, [&c, &folder](TConnInfo& conn, TFolderTree& tree) {
        return Report(c.console, InheritFolderCommand(conn, tree, *folder));
    });
}

// Revoking needs no folder tree, so this opens only the product database.
int runPermsRevoke(Context& c) {
    const std::optional<qint32> user = idOption(c, UserOption);
    if (!user)
        return UsageError;
    // No question: the command itself is the administrator's decision.
    return WithProductDatabase(
        c, [&c, &user](TConnInfo& conn) { return Report(c.console, RevokeUserQxCommand(conn, *user)); });
}

// What perms report is asked for: the user or the folder, and the form.
struct TReportRequest {
    TQxReportKind Kind = TQxReportKind::User;
    qint32 Id = 0;
    bool Html = false;
    std::optional<QString> Output; // the file; standard output when nothing
};

// The value of an option that is given at most once; nothing (and what is wrong on standard error) when it is
// given more than once.
std::optional<QString> singleValue(Context& c, const QString& option) {
    // When the option is absent, value(0) gives an empty text rather than nothing, so only a
    // repeat counts as an error.
    const QStringList values = c.parser.values(option);
    if (values.size() <= 1)
        return values.value(0);
    c.err() << "--" << option << " is given more than once." << Qt::endl;
    return std::nullopt;
}

// The request of the command line; nothing (and what is wrong on standard error) for a usage error.
std::optional<TReportRequest> reportRequest(Context& c) {
    const bool byUser = c.parser.isSet(UserOption);
    // Both options given and neither given compare equal here, and both are refused.
    if (byUser == c.parser.isSet(FolderOption)) {
        c.err() << "Give either --user ID or --folder ID." << Qt::endl;
        return std::nullopt;
    }
    TReportRequest request;
    request.Kind = byUser ? TQxReportKind::User : TQxReportKind::Folder;
    const std::optional<qint32> id = idOption(c, byUser ? UserOption : FolderOption);
    // The format is read only once the id is valid, so a bad id prints only its own error.
    const std::optional<QString> format = id ? singleValue(c, FormatOption) : std::nullopt;
    if (!format)
        return std::nullopt;
    // An absent --format yields an empty text that would fail this test, so the test runs only
    // when the option was given.
    if (c.parser.isSet(FormatOption) && *format != QLatin1String("csv") && *format != QLatin1String("html")) {
        c.err() << "--format must be csv or html, not \"" << *format << "\"." << Qt::endl;
        return std::nullopt;
    }
    request.Id = *id;
    // Anything but "html", including the empty text of an absent --format, selects CSV.
    request.Html = *format == QLatin1String("html");
    if (c.parser.isSet(OutputOption)) {
        // --output is read only when it is given, so Output stays empty and the report goes to
        // standard output otherwise.
        request.Output = singleValue(c, OutputOption);
        if (!request.Output)
            return std::nullopt;
    }
    return request;
}

int runPermsReport(Context& c) {
    const std::optional<TReportRequest> request = reportRequest(c);
    if (!request)
        return UsageError;
    return WithFolderTree(c, [&](TConnInfo& conn, TFolderTree& tree) {
        const TCommandResultWith<TQxReport> report = MakeQxReport(conn, tree, request->Kind, request->Id);
        if (Report(c.console, report) != Success)
            return int(Failed);
        const QString text = request->Html ? QxReportHtml(report.Value) : QxReportCsv(report.Value);
        if (!request->Output) {
            c.out() << text;
            return int(Success);
        }
        // WriteFileAtomically returns an empty text on success and the reason otherwise; on
        // success nothing is printed.
        const QString failure = WriteFileAtomically(*request->Output, text.toUtf8());
        if (failure.isEmpty())
            return int(Success);
        c.err() << "The report could not be written to \"" << *request->Output << "\": " << failure << Qt::endl;
        return int(Failed);
    });
}

// This list names all ten levels, qx5 to qx7 among them, although settableLevel refuses those
// three for perms set.
const char LevelHelp[] = "Levels by name or number: none 0, list 1, read 2, editmemo 3, edit 4, qx5 5, qx6 6, qx7 7, "
                         "inherited 8, full 9.";
const char LoginHelp[] = "--user is the id of the product's user here: give the server login with --login.";

QString withLevelHelp(const QString& help) {
    // The level list and the login note are added to a command's help as separate lines.
    return help + u'\n' + QLatin1String(LevelHelp) + u'\n' + QLatin1String(LoginHelp);
}

} // namespace

QList<Command> PermsCommands() {
    // These option objects are shared by several commands; each takes one value, shown as "id" in
    // the help.
    const QCommandLineOption user(UserOption, QString(), QStringLiteral("id"));
    const QCommandLineOption folder(FolderOption, QString(), QStringLiteral("id"));
    return {
        {QStringLiteral("perms show"),
         QStringLiteral("perms show --user ID [--folder ID] [--json] [connection options]"),
         QStringLiteral("show a user's permission on each folder"),
         withLevelHelp(
             QStringLiteral(
                 "Shows the permissions of the user of the id on every folder that the user manager's tree shows, in "
                 "its order, or with --folder on that folder alone, one per line: the folder id, the user's own "
                 "level (inherited where the folder inherits), the effective level, the id of the folder whose own "
                 "level decides, and the folder's name, separated by tabs. With --json a JSON array of objects with "
                 "\"folder\", \"own\", \"effective\" and \"from\", the levels by name.") +
             QLatin1String(PlainFieldHelp)),
         0,
         0,
         runPermsShow,
         {user, folder, {QStringLiteral("json"), QString()}}},
        {QStringLiteral("perms report"),
         QStringLiteral("perms report --user ID|--folder ID [--format csv|html] [--output FILE] [connection options]"),
         QStringLiteral("report who can see what: a user on every folder, or every user on a folder"),
         QStringLiteral(
             "With --user, the permissions of the user of the id on every folder that the user manager's tree shows, "
             "in its order, with the columns folder_id, path (the folder names from the top-level folder down, joined "
             "by \"/\"; a name may hold \"/\" itself), own, effective and from_id, as perms show gives them. With "
             "--folder, the permission of every user on the folder of the id, by user name, with the columns "
             "user_id, login, name, group, effective and from_id (the folder whose own level decides). Levels by "
             "name: none, list, read, editmemo, edit, qx5, qx6, qx7, inherited, full.\n"
             "--format csv (the default) writes CSV as RFC 4180 has it: UTF-8 without a byte order mark, a header "
             "line, every line ending in CR LF, a field that holds a comma, a double quote or a line break in double "
             "quotes with its double quotes doubled. --format html writes one HTML page that needs no other file. "
             "The report goes to standard output, or with --output to the file, which is replaced whole or not at "
             "all; nothing is then printed.\n") +
             QLatin1String(LoginHelp),
         0,
         0,
         runPermsReport,
         {user,
          folder,
          {FormatOption, QString(), QStringLiteral("csv|html")},
          {OutputOption, QString(), QStringLiteral("file")}}},
        {QStringLiteral("perms set"),
         QStringLiteral("perms set --user ID --folder ID LEVEL [connection options]"),
         QStringLiteral("set a user's permission on a folder"),
         withLevelHelp(QStringLiteral(
             "Gives the user of the id the level on the folder, as the user manager saves it, and prints the folder "
             "as perms show does. LEVEL is none, list, read, editmemo, edit, full or inherited. An own level on a "
             "folder that inherited ends its inheritance for every user; inherited makes the folder inherit for "
             "every user and removes every user's own level on it. The root and the system folders beside it never "
             "inherit.")),
         1,
         1,
         runPermsSet,
         {user, folder}},
        {QStringLiteral("perms inherit"),
         QStringLiteral("perms inherit --folder ID [connection options]"),
         QStringLiteral("make a folder inherit its parent's permissions"),
         QStringLiteral("Makes the folder of the id inherit the permissions of its parent folder for every user: "
                        "every user's own level on it is removed. The root and the system folders beside it never "
                        "inherit (exit code 1)."),
         0,
         0,
         runPermsInherit,
         {folder}},
        {QStringLiteral("perms revoke"),
         QStringLiteral("perms revoke --user ID [connection options]"),
         QStringLiteral("revoke all permissions of a user"),
         QStringLiteral("Removes every own permission of the user of the id without asking; folders that inherit "
                        "keep inheriting.\n") +
             QLatin1String(LoginHelp),
         0,
         0,
         runPermsRevoke,
         {user}},
    };
}

} // namespace Admin
