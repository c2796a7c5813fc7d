/*
 * Checks and saves the database variables, held as text lines in a connection's VarList and read
 * through LineToVarInfo. The helpers map a type code to its editor, drop-down entries, shown name
 * and value check. SetDatabaseVar applies those same checks to one named variable and then passes
 * the whole list to SaveVarList. SaveVarList writes only the lines marked changed, in one
 * transaction, and replaces VarList only when that transaction has finished.
 */
#include "VarFunc.h"

#include "DBSchema.h"
#include "db/Transaction.h"
#include "support/ProductInfo.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The declared length of dbinfo.vvalue.
int valueColumnLength() {
    // The limit comes from the schema's own column definition; when there is no dbinfo table or it
    // has no vvalue column, 30 is used.
    if (const TTableDef* t = FindTable(QStringLiteral("dbinfo")))
        for (const TColumnDef& col : t->Columns)
            if (qstrcmp(col.Name, "vvalue") == 0)
                return col.Length;
    return 30;
}

// SQLite keeps any length in a column: the lengths that the other engines enforce are checked here, counted in
// characters as MariaDB counts them.
void checkLengths(const QList<TVarInfo>& changed) {
    const int max = valueColumnLength();
    for (const TVarInfo& v : changed) {
        // toUcs4 counts code points, not UTF-16 units: a character outside the Basic Multilingual
        // Plane is two QChars but counts as one here.
        const qsizetype length = v.VValue.toUcs4().size();
        if (length > max)
            throw EDatabaseError(
                QStringLiteral("Data too long for column 'vvalue': the value of %1 has %2 characters, at most %3 fit.")
                    .arg(v.VName)
                    .arg(length)
                    .arg(max));
    }
}

// While it lives, a MariaDB session refuses a value that does not fit its column instead of cutting it (strict
// mode); afterwards the session's own mode is back.
class TStrictModeScope {
public:
    // Only MySQL-engine connections are changed; for other engines FRestore stays false, so the
    // destructor does nothing.
    explicit TStrictModeScope(TConnInfo& c) : FConn(c) {
        if (c.engine() != TDbEngine::MySql)
            return;
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select @@SESSION.sql_mode as qirmode"), false);
        FPrevious = q.asString(QStringLiteral("qirmode"));
        // If either strict flag is already in the comma-separated mode, the session is left as it
        // is.
        const QStringList modes = FPrevious.split(u',', Qt::SkipEmptyParts);
        if (modes.contains(QLatin1String("STRICT_TRANS_TABLES"), Qt::CaseInsensitive) ||
            modes.contains(QLatin1String("STRICT_ALL_TABLES"), Qt::CaseInsensitive))
            return;
        // The flag is appended to the current modes, e.g. NO_ENGINE_SUBSTITUTION becomes
        // NO_ENGINE_SUBSTITUTION,STRICT_ALL_TABLES; an empty mode gives STRICT_ALL_TABLES alone.
        ExecSQLText(q, QStringLiteral("SET SESSION sql_mode = ?"), false,
                    {(modes + QStringList{QStringLiteral("STRICT_ALL_TABLES")}).join(u',')});
        FRestore = true;
    }
    // Puts back exactly the text read in the constructor, and swallows a database error so that
    // the destructor never throws.
    ~TStrictModeScope() {
        if (!FRestore)
            return;
        try {
            ExecSQLText(FConn, QStringLiteral("SET SESSION sql_mode = ?"), false, {FPrevious});
        } catch (const EDatabaseError&) {
            // The connection is gone, and its session with it.
        }
    }
    TStrictModeScope(const TStrictModeScope&) = delete;
    TStrictModeScope& operator=(const TStrictModeScope&) = delete;

private:
    TConnInfo& FConn;
    QString FPrevious;
    bool FRestore = false;
};

} // namespace

// Both list types get a drop-down box; vtNone and any unknown code give None, which SetDatabaseVar
// reports as NotEditable.
TVarEditorKind VarEditorKind(quint8 vtype) {
    switch (vtype) {
    case vtInteger:
    case vtString:
        return TVarEditorKind::LineEdit;
    case vtMemo:
    case vtIntegerList:
    case vtStringList:
        return TVarEditorKind::ComboBox;
    case vtDate:
        return TVarEditorKind::DatePicker;
    default:
        return TVarEditorKind::None;
    }
}

QStringList VarEditorItems(quint8 vtype, const QString& value) {
    switch (vtype) {
    case vtMemo:
        return {value};
    case vtStringList:
        return {value, QStringLiteral("Standard"), QStringLiteral("Additional"), QStringLiteral("Win32")};
    default:
        return {};
    }
}

QString VarTypeName(quint8 vtype, int oemCodePage) {
    const bool chinese = oemCodePage == 936;
    switch (vtype) {
    case vtInteger:
    case vtIntegerList:
        return chinese ? QStringLiteral("整数") : QStringLiteral("Integer");
    case vtString:
    case vtStringList:
        return chinese ? QStringLiteral("字符串") : QStringLiteral("String");
    case vtMemo:
        return chinese ? QStringLiteral("备注") : QStringLiteral("Memo");
    case vtDate:
        return chinese ? QStringLiteral("日期") : QStringLiteral("Date");
    case vtNone:
        return chinese ? QStringLiteral("未知") : QStringLiteral("None");
    default:
        return QString();
    }
}

QString VarTypeName(quint8 vtype) { return VarTypeName(vtype, GetOEMCodePage()); }

bool CheckVarValue(quint8 vtype, const QString& value) {
    if (vtype != vtInteger && vtype != vtIntegerList)
        return true;
    // The pattern admits only an optional sign and digits; toInt then rejects values outside int,
    // e.g. "2147483648" matches but fails. An empty value fails the pattern.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(value).hasMatch())
        return false;
    bool ok = false;
    value.toInt(&ok, 10);
    return ok;
}

QString VarDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year would change the century of a stored date.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    // Only a run of exactly two y's is widened, e.g. "dd.MM.yy" becomes "dd.MM.yyyy"; an existing
    // yyyy is left alone.
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

int CountChangedVars(const QStringList& varList) {
    int n = 0;
    for (const QString& line : varList)
        if (LineToVarInfo(line).Changed)
            ++n;
    return n;
}

QList<TVarInfo> VarInfosOf(const QStringList& varList) {
    QList<TVarInfo> vars;
    vars.reserve(varList.size());
    for (const QString& line : varList)
        vars.append(LineToVarInfo(line));
    return vars;
}

void SaveVarList(TConnInfo& c, const QStringList& varList) {
    QList<TVarInfo> changed;
    for (const TVarInfo& v : VarInfosOf(varList))
        if (v.Changed)
            changed.append(v);
    // The length check runs before any write and only for SQLite, because on MariaDB the strict
    // scope makes the server refuse the value.
    if (c.engine() == TDbEngine::Sqlite)
        checkLengths(changed);
    // Destroyed when the function returns or throws, so the session mode is put back after both
    // commit and rollback.
    const TStrictModeScope strict(c);
    RunInTransaction(c, [&] {
        for (const TVarInfo& v : changed) {
            // An emptied value is an empty text, not a missing one (the column takes no null).
            const QString value = v.VValue.isNull() ? QStringLiteral("") : v.VValue;
            ExecSQLText(c, QStringLiteral("update dbinfo set vvalue=? where id=?"), false, {value, v.ID});
        }
    });
    c.VarList = varList;
}

namespace {

// The editor offers a date picker for a date: a value typed elsewhere must be a date in its format.
bool isDateOrNoDate(quint8 vtype, const QString& value) {
    // Non-date types always pass, so an empty value for a date variable is refused because it does
    // not parse.
    return vtype != vtDate || QDate::fromString(value, VarDateFormat()).isValid();
}

} // namespace

TSetVarResult SetDatabaseVar(TConnInfo& c, const QString& name, const QString& value) {
    QStringList list = c.VarList;
    // Only the first line whose name matches counts. The checks run as read-only, editor, value,
    // then equality, so a read-only variable gives ReadOnly even for an invalid value.
    for (QString& line : list) {
        TVarInfo v = LineToVarInfo(line);
        if (v.VName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (v.ReadOnly)
            return TSetVarResult::ReadOnly;
        if (VarEditorKind(v.VType) == TVarEditorKind::None)
            return TSetVarResult::NotEditable;
        if (!CheckVarValue(v.VType, value) || !isDateOrNoDate(v.VType, value))
            return TSetVarResult::InvalidValue;
        if (v.VValue == value)
            return TSetVarResult::Unchanged;
        v.VValue = value;
        v.Changed = true;
        line = VarInfoToLine(v);
        // The whole list is saved, so any other line already marked changed is written too.
        SaveVarList(c, list);
        return TSetVarResult::Saved;
    }
    return TSetVarResult::NotFound;
}
