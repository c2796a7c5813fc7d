/*
 * Text helpers over QString's UTF-16 units; each returns a new string and none keeps state.
 */
#include "StrFunc.h"

#include <QRandomGenerator>
#include <QUuid>

QString CutText(const QString& text, qsizetype maxLen) {
    qsizetype length = qMin(text.size(), maxLen);
    // For maxLen 4, "abc" plus a surrogate pair (5 units) keeps 3 units, since unit 3 is the
    // pair's high half.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QStringList SplitStr(const QString& text, const QString& sep, bool trim) {
    QStringList pieces;
    if (text.isEmpty())
        return pieces;
    // An empty separator yields the whole text as one piece.
    if (sep.isEmpty())
        return {trim ? text.trimmed() : text};
    for (const QString& piece : text.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive))
        pieces.append(trim ? piece.trimmed() : piece);
    return pieces;
}

QString NewGuidStr(bool gPrefix, int len) {
    const QString digits = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    const QChar first = gPrefix ? QChar(u'G') : QChar(u'A' + QRandomGenerator::global()->bounded(26));
    // A len of 1 or less gives only the letter; a len above 33 still gives 33 characters.
    return first + (len > 1 ? digits.right(len - 1) : QString());
}

QString FormatText(const QString& format, const QStringList& args) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // %s and %d are handled alike; once args run out, later placeholders are copied unchanged.
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd') &&
            next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
