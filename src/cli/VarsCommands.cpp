// vars list, vars set: the database variables.
#include "Commands.h"

#include "i18n/LanStr.h"
#include "schema/VarFunc.h"
#include "support/StrFunc.h"

namespace Admin {
namespace {

// "type" holds the enum's integer here, whereas printVar shows it through VarTypeName.
QJsonObject varObject(const TVarInfo& v) {
    return {{QStringLiteral("id"), v.ID},
            {QStringLiteral("name"), v.VName},
            {QStringLiteral("type"), int(v.VType)},
            {QStringLiteral("value"), v.VValue},
            {QStringLiteral("description"), v.VInfo},
            {QStringLiteral("readOnly"), v.ReadOnly}};
}

// The read-only mark is a fifth column that is written only for read-only variables, so lines can
// have four or five fields.
void printVar(QTextStream& out, const TVarInfo& v) {
    out << PlainField(v.VName) << "\t" << PlainField(v.VValue) << "\t" << VarTypeName(v.VType) << "\t"
        << PlainField(v.VInfo) << (v.ReadOnly ? "\t(read-only)" : "") << "\n";
}

int runVarsList(Context& c) {
    int code = Success;
    // On failure OpenProductDatabase returns a null pointer and leaves the exit code in code,
    // which is returned as is. The listing is built from the variable lines the connection holds
    // in VarList.
    TConnInfoPtr conn = OpenProductDatabase(c, code);
    if (!conn)
        return code;
    PrintListing(c, VarInfosOf(conn->VarList), varObject, printVar);
    return Success;
}

// The outcome of a change as an exit code, with the reason of a refusal on standard error.
int reportSet(Context& c, TSetVarResult result, const QString& name, const QString& value) {
    // Saved and Unchanged both succeed, so setting a variable to its current value exits with
    // Success. Every refusal breaks out to the shared Failed return.
    switch (result) {
    case TSetVarResult::Saved:
    case TSetVarResult::Unchanged:
        return Success;
    case TSetVarResult::NotFound:
        c.err() << "The database has no variable \"" << name << "\"." << Qt::endl;
        break;
    case TSetVarResult::ReadOnly:
    // A read-only variable and one that is not editable get the same message.
    case TSetVarResult::NotEditable:
        c.err() << "The variable \"" << name << "\" cannot be changed." << Qt::endl;
        break;
    case TSetVarResult::InvalidValue:
        // The text is looked up as "InvalidValue" in the language file, with the English text as
        // fallback. Its two %s are filled in order with the name, then the value.
        c.err() << FormatText(GetLanStr(QStringLiteral("InvalidValue"),
                                        QStringLiteral("The value of \"%s\" is invalid: \"%s\" does not match the "
                                                       "type of the variable.")),
                              {name, value})
                << Qt::endl;
        break;
    }
    return Failed;
}

int runVarsSet(Context& c) {
    return WithProductDatabase(c, [&c](TConnInfo& conn) {
        // The "vars set" entry declares exactly two words, so both positions are present here.
        const QString name = c.words.value(0);
        const QString value = c.words.value(1);
        return reportSet(c, SetDatabaseVar(conn, name, value), name, value);
    });
}

} // namespace

QList<Command> VarsCommands() {
    return {
        {QStringLiteral("vars list"),
         QStringLiteral("vars list [--json] [connection options]"),
         QStringLiteral("list the database variables"),
         QStringLiteral("Lists the variables of a product database: name, value, type and description, one per line "
                        "separated by tabs, or as JSON with --json.") +
             QLatin1String(PlainFieldHelp),
         0,
         0,
         runVarsList,
         {{QStringLiteral("json"), QString()}}},
        {QStringLiteral("vars set"), QStringLiteral("vars set NAME VALUE [connection options]"),
         QStringLiteral("change a database variable"),
         QStringLiteral("Sets the value of a variable, with the checks of the variable editor: read-only variables "
                        "and values that do not fit the variable's type are refused."),
         2, 2, runVarsSet},
    };
}

} // namespace Admin
