/*
 * Converts schema versions between text and a fixed-point integer with four decimal places. Maps
 * type codes to engines, default ports and provider names. Guards SQLite file names so that they
 * are taken literally. Writes database variables as comma lines with backslash escapes, which
 * LineToVarInfo splits and trims back into fields.
 */
#include "DBTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool TextToVersion(const QString& text, TDBVersion& version) {
    const QString t = text.trimmed();
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    bool ok = true;
    const qint64 whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong(&ok);
    // A failed parse (such as an overflow) fails the call. The cap keeps whole * 10000 within
    // qint64: 10^12 * 10^4 = 10^16.
    if (!ok || whole > 1'000'000'000'000LL)
        return false;
    // Four places, rounded half away from zero like a currency conversion.
    const QString fraction = (m.captured(3) + QStringLiteral("00000")).left(5);
    qint64 places = fraction.left(4).toLongLong();
    if (fraction[4] >= u'5')
        ++places;
    version = whole * VersionScale + places;
    // The sign applies last, so "-0.5" is -5000.
    if (m.captured(1) == QLatin1String("-"))
        version = -version;
    return true;
}

QString VersionToText(TDBVersion version) {
    const bool negative = version < 0;
    const qint64 v = negative ? -version : version;
    // 102500 splits into "10" and "2500", and the trailing zeros go, giving "10.25"; 100000 gives
    // "10", and -5000 gives "-0.5".
    QString text = QString::number(v / VersionScale);
    QString places = QStringLiteral("%1").arg(v % VersionScale, 4, 10, QLatin1Char('0'));
    while (places.endsWith(u'0'))
        places.chop(1);
    if (!places.isEmpty())
        text += u'.' + places;
    return negative ? u'-' + text : text;
}

qint32 DefaultPort(qint8 dbType) {
    switch (dbType) {
    case dbtSQLServer:
        return 1433;
    case dbtMySQL:
        return 3306;
    case dbtASE:
        return 5000;
    default:
        return 0;
    }
}

TDbEngine TDBInfo::engine() const {
    switch (DBType) {
    case dbtAccess:
        // Type 0 depends on SqliteFormat; type codes without an engine (Oracle, ASE, DB2) are
        // Unsupported.
        return SqliteFormat ? TDbEngine::Sqlite : TDbEngine::AccessFile;
    case dbtSQLServer:
        return TDbEngine::SqlServer;
    case dbtMySQL:
        return TDbEngine::MySql;
    case dbtSQLite:
        return TDbEngine::Sqlite;
    default:
        return TDbEngine::Unsupported;
    }
}

// Decided by the code alone, so a type-0 file counts as a file in either format.
bool TDBInfo::isFile() const { return DBType == dbtAccess || DBType == dbtSQLite; }

bool TDBInfo::hasLogins() const { return engine() == TDbEngine::SqlServer || engine() == TDbEngine::MySql; }

// Only type 0 is excluded, so a type-6 SQLite database keeps permissions.
bool TDBInfo::keepsPermissions() const { return DBType != dbtAccess; }

bool TDBInfo::tableStatementsCommit() const { return engine() == TDbEngine::MySql; }

bool IsServerType(qint8 code, bool flag) { return flag && code != dbtAccess && code != dbtSQLite; }

QString GetProviderName(const TDBInfo& info) {
    // SqliteFormat wins over the type code.
    if (info.SqliteFormat)
        return QStringLiteral("SQLite");
    switch (info.DBType) {
    case dbtAccess:
        return QStringLiteral("Access");
    case dbtSQLServer:
        return QStringLiteral("SQL Server");
    case dbtOracle:
        return QStringLiteral("Oracle");
    case dbtASE:
        return QStringLiteral("ASE");
    case dbtDB2:
        return QStringLiteral("DB2");
    case dbtMySQL:
        return QStringLiteral("MySQL");
    case dbtSQLite:
        return QStringLiteral("SQLite");
    default:
        return QString();
    }
}

QString GetConnPassword(const TDBInfo& info) { return info.UserPassword; }

bool IsSQLiteFile(const QString& path) {
    QFile file(LiteralFilePath(path));
    // An empty file is an empty SQLite database; it may also be one whose first write was cut off, with a journal
    // beside it that SQLite rolls back when it opens the file.
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() == 0)
        return true;
    // A file shorter than 13 bytes reads fewer bytes, and so gives false.
    return file.read(13).compare("SQLite format", Qt::CaseInsensitive) == 0;
}

QString LiteralFilePath(const QString& name) {
    // ":memory:" becomes "./:memory:", a real file of that name in the current folder.
    if (name.startsWith(u':') || name.startsWith(QLatin1String("file:")))
        return QStringLiteral("./") + name;
    return name;
}

QString FileNameRefusal(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("The database file has no name.");
    if (name == QLatin1String(":memory:"))
        return QStringLiteral("\":memory:\" names a database that lives in memory only and keeps nothing: give the "
                              "name of a file.");
    return QString();
}

namespace {

// Backslashes are doubled before commas are escaped, so the escaping backslashes are not doubled:
// a,b\c becomes a\,b\\c.
QString escapeField(const QString& s) {
    return QString(s).replace(u'\\', QLatin1String("\\\\")).replace(u',', QLatin1String("\\,"));
}

// Splits at commas that no backslash escapes, and undoes the escapes.
QStringList splitEscaped(const QString& line) {
    QStringList pieces{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (line[i] == u'\\' && i + 1 < line.size()) {
            pieces.last() += line[++i];
        } else if (line[i] == u',') {
            pieces.append(QString());
        } else {
            pieces.last() += line[i];
        }
    }
    return pieces;
}

} // namespace

QString VarInfoToLine(const TVarInfo& v) {
    return QStringList{QString::number(v.ID),
                       QString::number(v.VType),
                       escapeField(v.VName),
                       escapeField(v.VValue),
                       escapeField(v.VInfo),
                       QString::number(v.ReadOnly ? 1 : 0),
                       QString::number(v.Changed ? 1 : 0)}
        .join(u',');
}

TVarInfo LineToVarInfo(const QString& line) {
    const QStringList p = splitEscaped(line);
    // A missing piece reads as empty, giving 0 or an empty text. Trimming also removes blanks at
    // either end of a name, value or info.
    auto piece = [&](int i) { return p.value(i).trimmed(); };
    TVarInfo v;
    v.ID = piece(0).toInt();
    // The type keeps only its low 8 bits: 300 becomes 44.
    v.VType = quint8(piece(1).toInt());
    v.VName = piece(2);
    v.VValue = piece(3);
    v.VInfo = piece(4);
    v.ReadOnly = piece(5).toInt() != 0;
    v.Changed = piece(6).toInt() != 0;
    return v;
}
