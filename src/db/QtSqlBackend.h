#pragma once

#include "DbBackend.h"

#include <QSqlDatabase>

// A backend over one Qt SQL connection of its own.
class TQtSqlBackend : public TDbBackend {
public:
    TQtSqlBackend(const TDBInfo& info, bool createFile);
    ~TQtSqlBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    TDbResult exec(const QString& sql, const QVariantList& params) override;
    void execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read) override;
    std::unique_ptr<TDbStatement> prepare(const QString& sql) override;
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) override;
    QStringList tables() override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

    // The ODBC connection string of a SQL Server database (values braced where they need it); throws EDatabaseError
    // for a value that the driver cannot receive intact.
    static QString sqlServerConnectString(const TDBInfo& info);

private:
    QSqlDatabase db() const;
    // Runs the statement and hands each row of its result to read (columns receives the result's column names); a
    // statement that gives no result reads none. Returns the rows that a change touched.
    qint64 run(const QString& sql, const QVariantList& params, QStringList& columns, const TDbRowReader& read);
    void configure();

    TDBInfo FInfo;
    bool FCreateFile;
    QString FName; // the Qt connection's name
};
