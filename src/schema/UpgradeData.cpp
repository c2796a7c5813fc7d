#include "DBSchema.h"
#include "UpgradeSteps.h"

#include "i18n/LanStr.h"
#include "support/Compression.h"
#include "support/DateTimeFunc.h"
#include "support/StrFunc.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {

QVariant field(const TDbRow& row, const char* name) { return row.Values[row.column(QLatin1String(name))]; }

// An old date-time as its date and wall-clock time. MariaDB's driver gives a local date-time, which keeps the parts
// it was made of even where the local zone has no such moment (an hour that summer time skips); SQLite keeps the
// text its writer made, whose parts are read as they stand. Nothing goes through the local zone, so no clock change
// of the machine that runs the upgrade moves a value. Nullopt when the value is neither.
struct TWallClock {
    QDate Date;
    QTime Time;
};

std::optional<TWallClock> wallClockOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (dt.date().isValid() && dt.time().isValid())
            return TWallClock{dt.date(), dt.time()};
        return std::nullopt;
    }
    // "2016-05-31T14:03:09.000" as the drivers write it, or with a blank for the "T", seconds, fractions and an
    // offset at the end optional; the offset says where it was written, not what its clock showed.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?(?:Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(v.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto part = [&m](int n) { return m.captured(n).toInt(); };
    const QDate date(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6), m.captured(7).leftJustified(3, u'0').toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return TWallClock{date, time};
}

// The integer date and time of an old date-time, 0 and 0 for none. A value that cannot be read fails the step,
// naming where it stands, rather than lose the row's date without a word.
std::pair<int, int> integerStamp(const TDbRow& row, const QString& table, const QString& column,
                                 const QStringList& keys) {
    const QVariant v = row.Values[row.column(column)];
    if (v.isNull())
        return {0, 0};
    const std::optional<TWallClock> stamp = wallClockOf(v);
    if (!stamp) {
        QStringList key;
        for (const QString& k : keys)
            key.append(k + u'=' + row.Values[row.column(k)].toString());
        throw EDatabaseError(FormatText(GetLanStr(QStringLiteral("DBUpdateDateUnreadable"),
                                                  QStringLiteral("Table %s, row %s: column %s holds \"%s\", which "
                                                                 "cannot be read as a date and time.")),
                                        {table, key.join(u','), column, v.toString()}));
    }
    return {DateToInt(0, stamp->Date, stamp->Time), TimeToInt(stamp->Time)};
}

// A value of the row's key as the update matches it. A date-time goes as the text of its date and wall-clock time,
// which every engine reads back as that date-time without the local zone: a time that summer time skips has no
// local moment to bind. Other values, and SQLite's texts, go as they came.
QVariant keyValue(const QVariant& v) {
    if (v.typeId() != QMetaType::QDateTime)
        return v;
    const QDateTime dt = v.toDateTime();
    return dt.date().toString(Qt::ISODate) + u'T' + dt.time().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

void CountAttachments(TStepContext& ctx) {
    ctx.exec("update documents set acc=0");
    // Table names are case-sensitive on MariaDB; the product's tables are all in small letters.
    const QString table =
        ctx.engine() == TDbEngine::MySql ? QStringLiteral("attachment") : QStringLiteral("Attachment");
    const TDbResult counts = ctx.open("select fileid,count(*) as acc from " + table + " group by fileid");
    TStepContext::TPrepared update = ctx.prepare("update documents set acc=? where fileid=?");
    for (const QVariantList& row : counts.Rows)
        update.exec({row[1], row[0]});
}

void RecompressRichTexts(TStepContext& ctx) {
    const QString richTexts = QStringLiteral("fileid in(select fileid from documents where filetype=0)");
    const qint64 total = ctx.count("select count(*) from filecontent where " + richTexts);
    TStepContext::TPrepared store = ctx.prepare("update filecontent set filecontent=? where fileid=?");
    qint64 done = 0;
    ctx.each("select * from filecontent where " + richTexts, [&](const TDbRow& row) {
        const QVariant id = field(row, "fileid");
        const QByteArray stored = field(row, "filecontent").toByteArray();
        // An empty content holds no document to keep.
        if (!stored.isEmpty()) {
            QByteArray bytes;
            try {
                bytes = qiruncompressstostream(stored);
            } catch (const ECompressionError& e) {
                throw EDatabaseError(FormatText(GetLanStr(QStringLiteral("DBUpdateContentUnreadable"),
                                                          QStringLiteral("The content of document %d cannot be "
                                                                         "decompressed: %s.")),
                                                {id.toString(), QString::fromUtf8(e.what())}));
            }
            store.exec({qircompressstream(bytes, 6), id});
        }
        ctx.setProgress(++done, total);
    });
}

void CopyRows(TStepContext& ctx, const QString& source, const QString& destination) {
    const QStringList fields = ctx.open("select * from " + destination).Columns;
    const qint64 total = ctx.count("select count(*) from " + source);
    std::optional<TStepContext::TPrepared> insert;
    qint64 record = 0;
    ctx.each("select * from " + source, [&](const TDbRow& row) {
        ++record;
        if (!insert) {
            if (row.Columns.size() > fields.size())
                throw EDatabaseError(
                    FormatText(QStringLiteral("%s [Dest Field %d,Source FieldName %s,Record %d]"),
                               {QStringLiteral("%1 has no field for it").arg(destination),
                                QString::number(fields.size()), row.Columns[fields.size()], QString::number(record)}));
            const QStringList columns = fields.mid(0, row.Columns.size());
            insert.emplace(ctx.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                           .arg(destination, columns.join(u','),
                                                QStringList(columns.size(), QStringLiteral("?")).join(u','))));
        }
        try {
            insert->exec(row.Values);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(
                FormatText(QStringLiteral("%s [Source Record %d, ID: %d]"),
                           {e.message(), QString::number(record), QString::number(row.Values.value(0).toInt())}));
        }
        ctx.setProgress(record, total);
    });
}

void ConvertDates(TStepContext& ctx) {
    struct TSource {
        const char* Table;
        const char* Key; // the columns that tell the row from every other, joined by ","
        const char* Created;
        const char* Updated;
    };
    // A memo's (fileid, memoid) has a plain index, no key, before this step: two memos may share it, and their old
    // dates tell them apart (two that share those too get the same dates anyway).
    static const TSource sources[] = {{"documents", "fileid", "createdate", "lastmodifydate"},
                                      {"folders", "folderid", "createdate", "lastmodifydate"},
                                      {"attachment", "attachmentid", "lastmodifydate", "lastmodifydate"},
                                      {"dmemo", "fileid,memoid,cdate,modified", "cdate", "modified"}};
    for (const TSource& s : sources) {
        const QString table = QLatin1String(s.Table);
        // Without its old column the table was converted by an earlier run, which dropped the column afterwards.
        if (ctx.mayFindOwnWork() && !ctx.columnExists(table, QLatin1String(s.Created)))
            continue;
        const QStringList keys = QString::fromLatin1(s.Key).split(u',');
        const qint64 total = ctx.count("select count(*) from " + table);
        TStepContext::TPrepared update = ctx.prepare(
            QStringLiteral("update %1 set createddate=?,createdtime=?,updateddate=?,updatedtime=? where ").arg(table) +
            keys.join(QStringLiteral("=? and ")) + QStringLiteral("=?"));
        qint64 done = 0;
        ctx.each("select * from " + table, [&](const TDbRow& row) {
            const auto [createdDate, createdTime] = integerStamp(row, table, QLatin1String(s.Created), keys);
            const auto [updatedDate, updatedTime] = integerStamp(row, table, QLatin1String(s.Updated), keys);
            QVariantList values{createdDate, createdTime, updatedDate, updatedTime};
            for (const QString& key : keys)
                values.append(keyValue(row.Values[row.column(key)]));
            update.exec(values);
            ctx.setProgress(++done, total);
        });
    }
}

void ComputeFolderDepths(TStepContext& ctx) {
    // Each round gives the next depth to the folders whose parent has this one; a folder whose parents never lead to
    // the root or a system folder (a cycle, a parent that is gone) is never reached, so the rounds end.
    for (int level = 0;; ++level) {
        const QString parents =
            QStringLiteral("fatherfolderid in (select folderid from folders where flevel=%1) and folderid>%2")
                .arg(level)
                .arg(LastReservedId);
        if (ctx.open("select * from folders where  " + parents).Rows.isEmpty())
            return;
        ctx.exec(QStringLiteral("update folders set flevel=%1 where ").arg(level + 1) + parents);
    }
}

void MarkFolder18Subtree(TStepContext& ctx) {
    const QString subtree = QStringLiteral("(fatherfolderid=18 or fatherfolderid in (select folderid from folders "
                                           "where foldertype=91 or fatherfolderid=18)) and folderid>%1")
                                .arg(LastReservedId);
    // Each round marks one more level; marked folders are never unmarked, so the rounds end.
    while (!ctx.open("select * from folders where " + subtree + " and foldertype<>91").Rows.isEmpty())
        ctx.exec("update folders set foldertype=91 where " + subtree + "  and foldertype<>91");
}

void GiveDocumentKeys(TStepContext& ctx) {
    QSet<QString> given;
    // Keys of an earlier run that failed halfway stay in the documents: a new key must differ from them too.
    if (ctx.mayFindOwnWork())
        ctx.each("select dguid from documents where dguid is not null",
                 [&](const TDbRow& row) { given.insert(row.Values[0].toString()); });
    const auto newKey = [&given] {
        QString key;
        do
            key = NewGuidStr(false, 18);
        while (given.contains(key));
        given.insert(key);
        return key;
    };
    TStepContext::TPrepared keyOnly = ctx.prepare("update documents set dguid=? where fileid=?");
    TStepContext::TPrepared keyAndSize = ctx.prepare("update documents set filesize=?,dguid=? where fileid=?");

    ctx.showProgress();
    const qint64 total = ctx.count("select count(*) from documents a,filecontent b where a.fileid=b.fileid");
    qint64 done = 0;
    ctx.each("select a.fileid ,filetype ,filecontent  from documents a,filecontent b where a.fileid=b.fileid ",
             [&](const TDbRow& row) {
                 const QVariant id = field(row, "fileid");
                 // A document of kind 7 keeps the size that its program gave it.
                 if (field(row, "filetype").toInt() == 7)
                     keyOnly.exec({newKey(), id});
                 else
                     keyAndSize.exec({field(row, "filecontent").toByteArray().size(), newKey(), id});
                 ctx.setProgress(++done, total);
             });

    // The documents without a content row.
    const TDBInfo& d = ctx.conn().DBInfo;
    const TDbResult rest = ctx.open("select fileid from documents  where " + StrNullTest(d, "dguid", QString()));
    ctx.showProgress();
    for (qsizetype i = 0; i < rest.Rows.size(); ++i) {
        keyOnly.exec({newKey(), rest.Rows[i][0]});
        ctx.setProgress(i + 1, rest.Rows.size());
    }
    ctx.hideProgress();
}
