#include "AdminCommands.h"

#include "Commands.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "support/ProductInfo.h"
#include "support/Registry.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace Admin {
namespace {

// Every command by its name, in the order of the overview.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all = [] {
        std::map<QString, Command> byName;
        for (const auto& group :
             {CreateCommands(), VersionCommands(), VarsCommands(), RoleCommands(), GroupsCommands(), UsersCommands(),
              LoginsCommands(), FoldersCommands(), PermsCommands(), UpgradeCommands()})
            for (const Command& command : group)
                byName.emplace(command.name, command);
        return byName;
    }();
    return all;
}

void loadLanguage() {
    Registry unused;
    const TLanguageFiles files = ResolveLanguageFiles(AppLanguageTag, unused, true, AppDirInfo().LanguageDir);
    if (QFileInfo::exists(files.DialogFile)) {
        if (const QString problem = LoadLanguageStrings(files.DialogFile, QStringLiteral("Language"));
            !problem.isEmpty())
            ShowErrorMsg(problem);
    } else
        SetLanguageStrs({});
}

void printOverview(QTextStream& to) {
    to << "Usage: paperwell-admin COMMAND [options]\n\n"
       << GetProductName(PrgManager, true) << " " << AppVersion << " on the command line.\n\nCommands:\n";
    constexpr int usageWidth = 42;
    for (const auto& [name, command] : commands()) {
        to << "  " << QString(command.usage).leftJustified(usageWidth);
        // A usage too long for its column has its summary on a line of its own, in the column.
        if (command.usage.size() >= usageWidth)
            to << "\n" << QString(usageWidth + 2, u' ');
        to << command.summary << "\n";
    }
    to << "\n"
       << ConnectionHelp << "\nRun \"paperwell-admin COMMAND --help\" for a command's help.\n"
       << "Exit codes: 0 success, 1 the operation failed, 2 a usage error.\n";
}

void printCommandHelp(QTextStream& to, const Command& command) {
    to << "Usage: paperwell-admin " << command.usage << "\n\n" << command.help << "\n\n" << ConnectionHelp;
}

// The command named by the leading words: "vars list" before "vars".
std::pair<const Command*, qsizetype> findCommand(const QStringList& words) {
    for (qsizetype n = qMin<qsizetype>(2, words.size()); n >= 1; --n) {
        const auto it = commands().find(words.mid(0, n).join(u' '));
        if (it != commands().end())
            return {&it->second, n};
    }
    return {nullptr, 0};
}

// Every option any command knows: the parser meets them before it knows the command.
void addOptions(QCommandLineParser& parser) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(ConnectionOptions());
    // A command may give a connection option a meaning of its own (--user); the parser knows each name once.
    QStringList added;
    for (const QCommandLineOption& option : ConnectionOptions())
        added.append(option.names().first());
    for (const auto& [name, command] : commands())
        for (const QCommandLineOption& option : command.options)
            if (!added.contains(option.names().first())) {
                parser.addOption(option);
                added.append(option.names().first());
            }
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
}

// The command's help, or a usage error when there is no command to help with.
int helpOrUsage(const QCommandLineParser& parser, const QStringList& words, Console& console) {
    if (words.isEmpty() && parser.isSet(QStringLiteral("help"))) {
        printOverview(console.out);
        return Success;
    }
    if (!words.isEmpty())
        console.err << "Unknown command \"" << words.join(u' ') << "\".\n\n";
    printOverview(console.err);
    return UsageError;
}

// The first option given that the command does not take: every option is known to the parser, so one meant for
// another command would otherwise be ignored without a word.
std::optional<QString> foreignOption(const QCommandLineParser& parser, const Command& command) {
    QStringList allowed{QStringLiteral("h"), QStringLiteral("help")};
    for (const QList<QCommandLineOption>& options : {ConnectionOptions(), command.options})
        for (const QCommandLineOption& option : options)
            allowed += option.names();
    for (const QString& name : parser.optionNames())
        if (!allowed.contains(name))
            return name;
    return std::nullopt;
}

} // namespace

int Run(const QStringList& args, Console& console) {
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("paperwell-admin")} + args)) {
        console.err << parser.errorText() << "\n" << Qt::endl;
        printOverview(console.err);
        return UsageError;
    }
    loadLanguage();
    // The time-outs the console is set to hold here as well: a command must not wait for ever either.
    LoadConnectionSettings();
    const QStringList words = parser.positionalArguments();
    const auto [command, used] = findCommand(words);
    if (!command)
        return helpOrUsage(parser, words, console);
    if (parser.isSet(QStringLiteral("help"))) {
        printCommandHelp(console.out, *command);
        return Success;
    }
    if (const std::optional<QString> option = foreignOption(parser, *command)) {
        console.err << (option->size() == 1 ? "-" : "--") << *option << " is not an option of " << command->name
                    << ".\nUsage: paperwell-admin " << command->usage << Qt::endl;
        return UsageError;
    }
    Context context{parser, words.mid(used), console};
    context.userIsProductUser = std::any_of(command->options.cbegin(), command->options.cend(),
                                            [](const QCommandLineOption& o) { return o.names().first() == "user"; });
    if (context.words.size() < command->minWords || context.words.size() > command->maxWords) {
        console.err << "Usage: paperwell-admin " << command->usage << Qt::endl;
        return UsageError;
    }
    return command->run(context);
}

} // namespace Admin
