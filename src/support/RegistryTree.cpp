#include "RegistryTree.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const char FileHeader[] = "Windows Registry Editor Version 5.00";

QString fold(const QString& s) { return s.toCaseFolded(); }

bool lessFolded(const RegNode& node, const QString& folded) { return fold(node.name) < folded; }

} // namespace

RegValue RegValue::makeText(const QString& name, const QString& text, int kind) {
    RegValue v;
    v.name = name;
    v.kind = kind;
    v.text = text;
    return v;
}

RegValue RegValue::makeInteger(const QString& name, qint32 value) {
    RegValue v;
    v.name = name;
    v.kind = RegKind::Integer;
    v.number = quint32(value);
    return v;
}

RegValue RegValue::makeBinary(const QString& name, const QByteArray& data) {
    RegValue v;
    v.name = name;
    v.kind = RegKind::Binary;
    v.bytes = data;
    return v;
}

RegDataType RegValue::dataType() const {
    switch (kind) {
    case RegKind::String:
        return RegDataType::String;
    case RegKind::ExpandString:
        return RegDataType::ExpandString;
    case RegKind::Integer:
        return RegDataType::Integer;
    case RegKind::Binary:
        return RegDataType::Binary;
    default:
        return RegDataType::Unknown;
    }
}

const RegNode* RegNode::child(const QString& childName) const {
    const QString key = fold(childName);
    auto it = std::lower_bound(children.begin(), children.end(), key, lessFolded);
    return (it != children.end() && fold(it->name) == key) ? &*it : nullptr;
}

RegNode* RegNode::child(const QString& childName) {
    return const_cast<RegNode*>(static_cast<const RegNode*>(this)->child(childName));
}

RegNode& RegNode::ensureChild(const QString& childName) {
    const QString key = fold(childName);
    auto it = std::lower_bound(children.begin(), children.end(), key, lessFolded);
    if (it != children.end() && fold(it->name) == key)
        return *it;
    RegNode node;
    node.name = childName;
    return *children.insert(it, std::move(node));
}

bool RegNode::removeChild(const QString& childName) {
    const QString key = fold(childName);
    auto it = std::lower_bound(children.begin(), children.end(), key, lessFolded);
    if (it == children.end() || fold(it->name) != key)
        return false;
    children.erase(it);
    return true;
}

const RegNode* RegNode::find(const QStringList& path) const {
    const RegNode* node = this;
    for (const QString& part : path) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

RegNode* RegNode::find(const QStringList& path) {
    return const_cast<RegNode*>(static_cast<const RegNode*>(this)->find(path));
}

RegNode& RegNode::ensure(const QStringList& path) {
    RegNode* node = this;
    for (const QString& part : path)
        node = &node->ensureChild(part);
    return *node;
}

const RegValue* RegNode::value(const QString& valueName) const {
    for (const RegValue& v : values)
        if (v.name.compare(valueName, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

void RegNode::setValue(const RegValue& v) {
    for (RegValue& existing : values) {
        if (existing.name.compare(v.name, Qt::CaseInsensitive) == 0) {
            const QString keptName = existing.name;
            existing = v;
            existing.name = keptName;
            return;
        }
    }
    values.append(v);
}

bool RegNode::removeValue(const QString& valueName) {
    return values.removeIf([&](const RegValue& v) { return v.name.compare(valueName, Qt::CaseInsensitive) == 0; }) > 0;
}

void RegOp::applyTo(RegNode& root) const {
    switch (kind) {
    case CreateKey:
        root.ensure(path);
        break;
    case DeleteKey:
        if (!path.isEmpty())
            if (RegNode* parent = root.find(path.mid(0, path.size() - 1)))
                parent->removeChild(path.last());
        break;
    case SetValue:
        root.ensure(path).setValue(value);
        break;
    case DeleteValue:
        if (RegNode* node = root.find(path))
            node->removeValue(value.name);
        break;
    }
}

QStringList SplitKeyPath(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

bool IsStorableName(const QString& name, bool isKeyName) {
    if (name.contains(u'\n') || name.contains(u'\r'))
        return false;
    return !(isKeyName && (name.isEmpty() || name.contains(u'\\')));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

QString quoted(const QString& s) {
    QString out = s;
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'"', QLatin1String("\\\""));
    return u'"' + out + u'"';
}

bool hasControlCharacters(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QByteArray hexList(const QByteArray& bytes) { return bytes.toHex(','); }

QByteArray utf16leWithTerminator(const QString& s) {
    QByteArray out;
    out.reserve((s.size() + 1) * 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

QByteArray valueData(const RegValue& v) {
    switch (v.kind) {
    case RegKind::String:
        // A text with line breaks or other control characters cannot stand between quotes on one line; the file
        // format's encoded form of a string value holds it exactly.
        if (hasControlCharacters(v.text))
            return "hex(1):" + hexList(utf16leWithTerminator(v.text));
        return quoted(v.text).toUtf8();
    case RegKind::ExpandString:
        return "hex(2):" + hexList(utf16leWithTerminator(v.text));
    case RegKind::Integer:
        return "dword:" + QByteArray::number(v.number, 16).rightJustified(8, '0');
    case RegKind::Binary:
        return "hex:" + hexList(v.bytes);
    default:
        return "hex(" + QByteArray::number(v.kind, 16) + "):" + hexList(v.bytes);
    }
}

void writeNode(const RegNode& node, const QString& path, QByteArray& out) {
    out += '[' + path.toUtf8() + "]\n";
    for (const RegValue& v : node.values)
        out += quoted(v.name).toUtf8() + '=' + valueData(v) + '\n';
    out += '\n';
    for (const RegNode& child : node.children)
        writeNode(child, path + u'\\' + child.name, out);
}

} // namespace

QByteArray RegFile::serialize(const RegNode& root) {
    QByteArray out = QByteArray(FileHeader) + "\n\n";
    for (const RegNode& top : root.children)
        writeNode(top, top.name, out);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

namespace {

struct ParseError {
    QString message;
};

[[noreturn]] void fail(int lineNo, const QString& what) {
    throw ParseError{QStringLiteral("line %1: %2").arg(lineNo).arg(what)};
}

QString decodeText(const QByteArray& data) {
    if (data.startsWith("\xff\xfe")) {
        QStringDecoder dec(QStringConverter::Utf16LE);
        return dec.decode(data.mid(2));
    }
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = dec.decode(data.startsWith("\xef\xbb\xbf") ? data.mid(3) : data);
    if (dec.hasError())
        throw ParseError{QStringLiteral("the file is not valid UTF-8 text")};
    return text;
}

// Reads a quoted text starting at pos (which holds the opening quote); returns it and moves pos past the quote.
QString readQuoted(const QString& line, qsizetype& pos, int lineNo) {
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\') {
            if (++pos >= line.size())
                break;
            out += line[pos];
        } else {
            out += c;
        }
    }
    fail(lineNo, QStringLiteral("a quoted text has no closing quote"));
}

QByteArray readHexBytes(const QString& list, int lineNo) {
    QByteArray out;
    const QString compact = QString(list).remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return out;
    for (const QString& item : compact.split(u',')) {
        bool ok = false;
        const uint b = item.toUInt(&ok, 16);
        if (!ok || item.size() > 2 || b > 0xff)
            fail(lineNo, QStringLiteral("\"%1\" is not a byte in hexadecimal").arg(item));
        out.append(char(b));
    }
    return out;
}

QString fromUtf16leWithTerminator(const QByteArray& bytes) {
    QString s;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    if (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

RegValue readValueData(const QString& data, int lineNo) {
    RegValue v;
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        v.kind = RegKind::String;
        v.text = readQuoted(data, pos, lineNo);
        if (!data.mid(pos).trimmed().isEmpty())
            fail(lineNo, QStringLiteral("unexpected text after a string value"));
        return v;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = data.mid(6).trimmed();
        v.kind = RegKind::Integer;
        v.number = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 8)
            fail(lineNo, QStringLiteral("\"%1\" is not a double word").arg(digits));
        return v;
    }
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        v.kind = RegKind::Binary;
        v.bytes = readHexBytes(data.mid(4), lineNo);
        return v;
    }
    if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        v.kind = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : 0;
        if (!ok)
            fail(lineNo, QStringLiteral("a value kind in hex(...) is not readable"));
        v.bytes = readHexBytes(data.mid(close + 2), lineNo);
        if (v.kind == RegKind::String || v.kind == RegKind::ExpandString) {
            v.text = fromUtf16leWithTerminator(v.bytes);
            v.bytes.clear();
        } else if (v.kind == RegKind::Integer) {
            if (v.bytes.size() != 4)
                fail(lineNo, QStringLiteral("a double word needs four bytes"));
            v.number = uchar(v.bytes[0]) | (uchar(v.bytes[1]) << 8) | (uchar(v.bytes[2]) << 16) |
                       (quint32(uchar(v.bytes[3])) << 24);
            v.bytes.clear();
        }
        return v;
    }
    fail(lineNo, QStringLiteral("the value's data is not in a known form"));
}

// Joins the lines of a hexadecimal list that the writer of the file continued with a final "\".
QStringList logicalLines(const QString& text) {
    QStringList out;
    QString pending;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!pending.isEmpty())
            line = pending + line.trimmed();
        pending.clear();
        if (line.endsWith(u'\\') && line.contains(QLatin1String("=hex"), Qt::CaseInsensitive)) {
            pending = line.chopped(1);
            out.append(QString()); // keeps line numbers close to the file's
            continue;
        }
        out.append(line);
    }
    if (!pending.isEmpty())
        out.append(pending);
    return out;
}

RegNode parseText(const QString& text) {
    RegNode root;
    RegNode* current = nullptr;
    bool headerSeen = false;
    const QStringList lines = logicalLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (!headerSeen) {
            if (line != QLatin1String(FileHeader))
                fail(lineNo, QStringLiteral("the file does not begin with \"%1\"").arg(FileHeader));
            headerSeen = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                fail(lineNo, QStringLiteral("a key line has no closing bracket"));
            const QStringList path = SplitKeyPath(line.mid(1, line.size() - 2));
            if (path.isEmpty())
                fail(lineNo, QStringLiteral("a key line names no key"));
            current = &root.ensure(path);
            continue;
        }
        if (!current)
            fail(lineNo, QStringLiteral("a value stands before the first key"));
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            name = readQuoted(line, pos, lineNo);
        } else {
            fail(lineNo, QStringLiteral("a line is neither a key nor a value"));
        }
        if (pos >= line.size() || line[pos] != u'=')
            fail(lineNo, QStringLiteral("a value name is not followed by \"=\""));
        RegValue v = readValueData(line.mid(pos + 1).trimmed(), lineNo);
        v.name = name;
        current->setValue(v);
    }
    return root;
}

} // namespace

std::optional<RegNode> RegFile::parse(const QByteArray& data, QString* error) {
    try {
        return parseText(decodeText(data));
    } catch (const ParseError& e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}
