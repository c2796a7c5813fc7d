// folders list, add, rename, delete: the folder tree as the user manager shows it.
#include "Commands.h"

#include "permissions/FolderCommands.h"

namespace Admin {
namespace {

// Top-level folders (the root and the system folders beside it) have the depth 0.
int depthOf(const TFolderNode* node) {
    int depth = 0;
    for (const TFolderNode* up = node->parent(); up; up = up->parent())
        ++depth;
    return depth;
}

// A folder as the plain listing shows it: id, stored parent id, depth, system or not, and the name, separated by tabs.
void printFolder(QTextStream& out, const TFolderNode* node) {
    out << node->Data.DBID << "\t" << node->Data.ParentFolderID << "\t" << depthOf(node) << "\t"
        << (IsSystemFolder(node) ? "true" : "false") << "\t" << PlainField(node->Data.Title) << "\n";
}

// A folder as the outline of --tree shows it: indented by two blanks per depth, the name, a tab and the id.
void printOutlineLine(QTextStream& out, const TFolderNode* node) {
    out << QString(2 * depthOf(node), u' ') << PlainField(node->Data.Title) << "\t" << node->Data.DBID << "\n";
}

QJsonObject folderObject(const TFolderNode* node) {
    return {{QStringLiteral("id"), node->Data.DBID},
            {QStringLiteral("parent"), node->Data.ParentFolderID},
            {QStringLiteral("name"), node->Data.Title},
            {QStringLiteral("depth"), depthOf(node)},
            {QStringLiteral("system"), IsSystemFolder(node)}};
}

int runFoldersList(Context& c) {
    return WithFolderTree(c, [&c](TConnInfo&, TFolderTree& tree) {
        const std::vector<TFolderNode*> nodes = tree.nodes();
        PrintListing(c, QList<TFolderNode*>(nodes.cbegin(), nodes.cend()), folderObject,
                     c.parser.isSet(QStringLiteral("tree")) ? printOutlineLine : printFolder);
        return Success;
    });
}

// Runs the work on the folder tree with the folder id that is the command's first word; an id that is no number is
// a usage error.
int withFolderId(Context& c, const std::function<int(TConnInfo&, TFolderTree&, qint32)>& work) {
    const std::optional<qint32> id = NumberArgument(c, c.words.value(0), QStringLiteral("The folder id"));
    if (!id)
        return UsageError;
    return WithFolderTree(c, [&](TConnInfo& conn, TFolderTree& tree) { return work(conn, tree, *id); });
}

// What the command said, then the folder that it leaves, printed as the listing shows it; none when the command
// refused or failed.
int printed(Context& c, const TCommandResult& result, const TFolderNode* node) {
    if (Report(c.console, result) != Success || !node)
        return Failed;
    printFolder(c.out(), node);
    return Success;
}

int runFoldersAdd(Context& c) {
    return withFolderId(c, [&c](TConnInfo& conn, TFolderTree& tree, qint32 parentId) {
        const TCommandResultWith<TFolderNode*> added = AddFolderCommand(conn, tree, parentId, c.words.value(1));
        return printed(c, added, added.Value);
    });
}

int runFoldersRename(Context& c) {
    return withFolderId(c, [&c](TConnInfo& conn, TFolderTree& tree, qint32 id) {
        return printed(c, RenameFolderCommand(conn, tree, id, c.words.value(1)), tree.find(id));
    });
}

int runFoldersDelete(Context& c) {
    // No question: the command itself is the administrator's decision.
    return withFolderId(c, [&c](TConnInfo& conn, TFolderTree& tree, qint32 id) {
        return Report(c.console, DeleteFolderCommand(conn, tree, id));
    });
}

} // namespace

QList<Command> FoldersCommands() {
    return {
        {QStringLiteral("folders list"),
         QStringLiteral("folders list [--tree] [--json] [connection options]"),
         QStringLiteral("list the folder tree"),
         QStringLiteral(
             "Lists the folders that the user manager's tree shows, in its order (each folder before the folders "
             "below it; hidden folders and everything below them are left out), one per line: the id, the parent's "
             "id as stored, the depth (0 for the root and the system folders beside it), \"true\" for a system "
             "folder or \"false\", and the name, separated by tabs. With --tree an outline instead: each name "
             "indented by two blanks per depth, a tab and the id. With --json (whether --tree is given or not) a "
             "JSON array in the same order of objects with \"id\", \"parent\", \"name\", \"depth\" and \"system\".") +
             QLatin1String(PlainFieldHelp),
         0,
         0,
         runFoldersList,
         {{QStringLiteral("tree"), QString()}, {QStringLiteral("json"), QString()}}},
        {QStringLiteral("folders add"), QStringLiteral("folders add PARENT NAME [connection options]"),
         QStringLiteral("add a folder"),
         QStringLiteral("Adds a folder below the folder PARENT (an id that the listing shows) with the next free id "
                        "and prints it as the listing does. The name is made a valid title as the console's windows "
                        "make it: the characters \\ / : * ? \" < > | become blanks, single quotes are left out, it is "
                        "cut to 254 characters and trailing blanks are removed. The new folder inherits its parent's "
                        "permissions."),
         2, 2, runFoldersAdd},
        {QStringLiteral("folders rename"), QStringLiteral("folders rename ID NAME [connection options]"),
         QStringLiteral("rename a folder"),
         QStringLiteral("Gives the folder of the id a new name, trimmed and cut to 255 characters (quotes are kept), "
                        "and prints the folder as the listing does. A blank name is refused (exit code 1)."),
         2, 2, runFoldersRename},
        {QStringLiteral("folders delete"), QStringLiteral("folders delete ID [connection options]"),
         QStringLiteral("delete an empty folder"),
         QStringLiteral("Deletes the folder of the id and its permissions without asking. The root and the system "
                        "folders (ids 0 to 20) are never deleted, and a folder that still holds a document or a "
                        "folder, recycled or hidden ones included, is refused (exit code 1)."),
         1, 1, runFoldersDelete},
    };
}

} // namespace Admin
