/*
 * Keeps the process-wide login and query time-outs and the replaceable factory that makes database
 * backends, and gives TDbBackend its default execEach and prepare. MakeBackend calls whatever
 * factory is set, and SetBackendFactory swaps in another and returns the old one.
 * MakeEngineBackend refuses Access files and unsupported types and otherwise makes a
 * TQtSqlBackend. Both defaults go through exec: execEach holds the whole result, and a prepared
 * statement sends its text again on each run.
 */
#include "DbBackend.h"

#include "i18n/LanStr.h"
#include "support/StrFunc.h"

#include "QtSqlBackend.h"

namespace {

// A function-local static is set up at first use, so a setter called while another file's statics
// are being made still finds the value.
int& loginTimeout() {
    static int seconds = 15;
    return seconds;
}

int& queryTimeout() {
    static int seconds = 300;
    return seconds;
}

} // namespace

std::unique_ptr<TDbBackend> MakeEngineBackend(const TDBInfo& info, bool createFile) {
    if (info.engine() == TDbEngine::AccessFile)
        throw EDatabaseError(QStringLiteral("%1 is not an SQLite database file; Access database files (type 0) "
                                            "cannot be opened on this platform.")
                                 .arg(info.DBName));
    if (info.engine() == TDbEngine::Unsupported)
        throw EDatabaseError(QStringLiteral("Databases of type %1 (%2) are not supported on this platform.")
                                 .arg(info.DBType)
                                 .arg(GetProviderName(info)));
    return std::make_unique<TQtSqlBackend>(info, createFile);
}

namespace {

TBackendFactory& factory() {
    static TBackendFactory current = MakeEngineBackend;
    return current;
}

} // namespace

int LoginTimeoutSeconds() { return loginTimeout(); }

// qMax keeps at least one second: setting 0 or -5 stores 1.
void SetLoginTimeoutSeconds(int seconds) { loginTimeout() = qMax(1, seconds); }

int QueryTimeoutSeconds() { return queryTimeout(); }

QString QueryTimeoutText() {
    return FormatText(GetLanStr(QStringLiteral("ConnectCauseQueryTimeout"),
                                QStringLiteral("the server did not answer within the time-out \"QueryTimeout\" (%s s), "
                                               "so the request was given up.")),
                      {QString::number(QueryTimeoutSeconds())});
}

void SetQueryTimeoutSeconds(int seconds) { queryTimeout() = qMax(1, seconds); }

std::unique_ptr<TDbBackend> MakeBackend(const TDBInfo& info, bool createFile) { return factory()(info, createFile); }

TBackendFactory SetBackendFactory(TBackendFactory next) {
    TBackendFactory previous = factory();
    // An empty std::function would throw bad_function_call when MakeBackend calls it, so an empty
    // one puts the engine factory back.
    factory() = next ? std::move(next) : TBackendFactory(MakeEngineBackend);
    return previous;
}

void TDbBackend::execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read) {
    const TDbResult result = exec(sql, params);
    // Each row refers into result, so its values stay valid only until this call returns.
    for (const QVariantList& values : result.Rows)
        read({result.Columns, values});
}

namespace {

class TRepeatedStatement : public TDbStatement {
public:
    TRepeatedStatement(TDbBackend& backend, QString sql) : FBackend(backend), FSQL(std::move(sql)) {}
    qint64 exec(const QVariantList& params) override { return FBackend.exec(FSQL, params).RowsAffected; }

private:
    // A reference only: the statement must not outlive its backend.
    TDbBackend& FBackend;
    const QString FSQL;
};

} // namespace

std::unique_ptr<TDbStatement> TDbBackend::prepare(const QString& sql) {
    return std::make_unique<TRepeatedStatement>(*this, sql);
}

qsizetype TDbRow::column(const QString& name) const {
    // The first match wins: with columns "Id" and "ID", asking for "id" gives 0.
    for (qsizetype i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}
