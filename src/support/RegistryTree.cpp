/*
 * Holds the settings as a tree of keys and values in memory and converts it to and from the text
 * of a registry export file. Keys and value names are matched without regard to case through
 * indexes of folded names, while the spelling first given is kept for writing. A RegOp carries one
 * recorded change; Registry applies it to its own copy, and RegistryStore replays it on the file's
 * newest content. serialize writes the keys depth first in folded-name order. read decodes the
 * bytes, joins continued hexadecimal lines and parses them; when the fault lies at the end, it
 * keeps what came before as a cut file.
 */
#include "RegistryTree.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// The writer puts this text on the first line; the reader requires it, after trimming, as the
// first line that is neither blank nor a comment.
const char FileHeader[] = "Windows Registry Editor Version 5.00";

// Folding makes "Software" and "SOFTWARE" the same key, and likewise for value names.
QString fold(const QString& s) { return s.toCaseFolded(); }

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
    // The number is stored unsigned, so -1 becomes 0xffffffff and is written as dword:ffffffff.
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
    // A kind read from hex(n) with any other n keeps its number but reports Unknown.
    default:
        return RegDataType::Unknown;
    }
}

const RegNode* RegNode::child(const QString& childName) const {
    const auto index = FChildIndex.constFind(fold(childName));
    // FChildIndex maps a folded name to the child's position in FChildren.
    return index == FChildIndex.cend() ? nullptr : &FChildren[*index];
}

RegNode* RegNode::child(const QString& childName) {
    return const_cast<RegNode*>(static_cast<const RegNode*>(this)->child(childName));
}

RegNode& RegNode::ensureChild(const QString& childName) {
    const QString key = fold(childName);
    const auto index = FChildIndex.constFind(key);
    if (index != FChildIndex.cend())
        return FChildren[*index];
    // The new child's position is the count of children before it is added; its name keeps the
    // spelling given at creation.
    FChildIndex.insert(key, FChildren.size());
    RegNode& node = FChildren.emplace_back();
    node.name = childName;
    return node;
}

bool RegNode::removeChild(const QString& childName) {
    const auto index = FChildIndex.find(fold(childName));
    if (index == FChildIndex.end())
        return false;
    // The last subkey takes the removed one's place.
    const std::size_t place = *index;
    FChildIndex.erase(index);
    // Nothing moves when the removed child was the last one. Otherwise the last child fills the
    // gap and its index entry is pointed there, so removing place 1 of 3 moves the child at place
    // 2 to place 1.
    if (place + 1 != FChildren.size()) {
        FChildren[place] = std::move(FChildren.back());
        FChildIndex[fold(FChildren[place].name)] = place;
    }
    FChildren.pop_back();
    return true;
}

std::vector<const RegNode*> RegNode::sortedChildren() const {
    std::vector<std::pair<QString, const RegNode*>> byName;
    byName.reserve(FChildren.size());
    for (auto it = FChildIndex.cbegin(); it != FChildIndex.cend(); ++it)
        byName.emplace_back(it.key(), &FChildren[it.value()]);
    // Sorting by folded name makes the order independent of the hash and of the insertion order;
    // "b" comes before "C" because both are compared in lower case.
    std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const RegNode*> out;
    out.reserve(byName.size());
    for (const auto& entry : byName)
        out.push_back(entry.second);
    return out;
}

const RegNode* RegNode::find(const QStringList& path) const {
    // An empty path gives the node itself.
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
    const auto order = FValueOrder.constFind(fold(valueName));
    // FValueOrder maps a folded name to the counter number under which FValues holds the value.
    return order == FValueOrder.cend() ? nullptr : &FValues.at(*order);
}

void RegNode::setValue(const RegValue& v) {
    const QString key = fold(v.name);
    const auto order = FValueOrder.constFind(key);
    if (order != FValueOrder.cend()) {
        RegValue& existing = FValues.at(*order);
        // Replacing a value keeps the stored name's spelling and its place, and only the kind and
        // the data change; setting "width" over "Width" leaves "Width".
        const QString keptName = existing.name;
        existing = v;
        existing.name = keptName;
        return;
    }
    // FNextOrder is larger than every key already in FValues, so the end is the right hint.
    FValues.emplace_hint(FValues.end(), FNextOrder, v);
    FValueOrder.insert(key, FNextOrder);
    ++FNextOrder;
}

bool RegNode::removeValue(const QString& valueName) {
    const auto order = FValueOrder.find(fold(valueName));
    if (order == FValueOrder.end())
        return false;
    // The counter is not lowered, so a value that is set again after removal goes to the end.
    FValues.erase(*order);
    FValueOrder.erase(order);
    return true;
}

void RegOp::applyTo(RegNode& root) const {
    switch (kind) {
    case CreateKey:
        root.ensure(path);
        break;
    case DeleteKey:
        // An empty path would mean the root itself, which has no parent, so it is left alone; a
        // parent that is missing means there is nothing to delete.
        if (!path.isEmpty())
            if (RegNode* parent = root.find(path.mid(0, path.size() - 1)))
                parent->removeChild(path.last());
        break;
    case SetValue:
        // Setting a value creates any missing keys on its path, so replaying it onto a file where
        // another program deleted the key brings the key back.
        root.ensure(path).setValue(value);
        break;
    case DeleteValue:
        // Deleting a value from a key that is gone does nothing.
        if (RegNode* node = root.find(path))
            node->removeValue(value.name);
        break;
    }
}

// Empty pieces are dropped, so "\Software\\A\" gives Software, A.
QStringList SplitKeyPath(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

bool IsStorableName(const QString& name, bool isKeyName) {
    // A name is written quoted on one line, so a line break could not be read back. Key names also
    // may not be empty or hold "\", which separates the pieces of a path; value names may be
    // empty.
    if (name.contains(u'\n') || name.contains(u'\r'))
        return false;
    return !(isKeyName && (name.isEmpty() || name.contains(u'\\')));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

namespace {

QString quoted(const QString& s) {
    QString out = s;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash added in front of each quote.
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'"', QLatin1String("\\\""));
    return u'"' + out + u'"';
}

bool hasControlCharacters(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Gives lowercase pairs separated by commas, so the bytes 0x01 and 0xAB give "01,ab".
QByteArray hexList(const QByteArray& bytes) { return bytes.toHex(','); }

QByteArray utf16leWithTerminator(const QString& s) {
    QByteArray out;
    // Each UTF-16 unit takes two bytes, low byte first, and two zero bytes end the string, so "A"
    // gives 41,00,00,00.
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
        // Eight hexadecimal digits padded with zeros, so 255 gives dword:000000ff.
        return "dword:" + QByteArray::number(v.number, 16).rightJustified(8, '0');
    case RegKind::Binary:
        return "hex:" + hexList(v.bytes);
    default:
        // Any other kind is written back as hex(n) with its raw bytes, so a value of a kind this
        // code does not know survives a save.
        return "hex(" + QByteArray::number(v.kind, 16) + "):" + hexList(v.bytes);
    }
}

void writeValues(const RegNode& node, QByteArray& out) {
    // The data never holds a line break, because strings with control characters are written as
    // hexadecimal, so each value takes exactly one line.
    node.forEachValue([&](const RegValue& v) { out += quoted(v.name).toUtf8() + '=' + valueData(v) + '\n'; });
}

} // namespace

QByteArray RegFile::serialize(const RegNode& root) {
    QByteArray out = QByteArray(FileHeader) + "\n\n";
    // Depth first with a stack of its own and one path that grows and shrinks: writing takes neither the program's
    // stack nor time beyond the size of what it writes, however deep the keys lie.
    struct Level {
        std::vector<const RegNode*> children;
        std::size_t nextChild;
        qsizetype pathSizeBefore;
    };
    std::vector<Level> stack;
    QString path;
    const auto enter = [&](const RegNode& node) {
        // pathSizeBefore records the path's length to cut back to when this node's subtree is
        // done.
        stack.push_back({node.sortedChildren(), 0, path.size()});
        // A top-level key starts the path without a leading backslash.
        if (stack.size() > 1)
            path += u'\\';
        path += node.name;
        // A key line is written for a key that has values or has no subkeys. A key with only
        // subkeys appears through its subkeys' lines, since reading creates the parents of every
        // key line, and an empty key keeps its own line so that it survives a round trip.
        if (node.valueCount() > 0 || node.childCount() == 0) {
            out += '[' + path.toUtf8() + "]\n";
            writeValues(node, out);
            out += '\n';
        }
    };
    for (const RegNode* top : root.sortedChildren()) {
        enter(*top);
        while (!stack.empty()) {
            // The reference is used only before enter, which pushes onto the vector and can move
            // its elements; it is taken afresh on each pass.
            Level& level = stack.back();
            if (level.nextChild < level.children.size()) {
                const RegNode* next = level.children[level.nextChild++];
                enter(*next);
            } else {
                // Going back to the parent cuts the path to its length before this node's name.
                path.truncate(level.pathSizeBefore);
                stack.pop_back();
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

namespace {

struct ParseError {
    QString message;
    int lineNo = 0;
    // A fault that a file cut part way shows when it lies in the last line. A missing header, a key deeper than the
    // limit and text that is not UTF-8 are not such faults.
    bool canBeCut = true;
};

[[noreturn]] void fail(int lineNo, const QString& what, bool canBeCut = true) {
    // lineNo is the number of the logical line and feeds both the message and read's test for a
    // cut.
    throw ParseError{QStringLiteral("line %1: %2").arg(lineNo).arg(what), lineNo, canBeCut};
}

struct DecodedText {
    QString text;
    bool cut = false; // the last line has no end; it is left out of text
};

// The file's text, without a last line that has no end.
DecodedText decodeText(const QByteArray& data) {
    DecodedText out;
    // A UTF-16 little-endian byte-order mark selects that encoding; an odd count of bytes means
    // the last unit was cut in half.
    if (data.startsWith("\xff\xfe")) {
        QByteArray body = data.mid(2);
        if (body.size() % 2 != 0) {
            body.chop(1);
            out.cut = true;
        }
        QStringDecoder dec(QStringConverter::Utf16LE);
        out.text = dec.decode(body);
    } else {
        // A UTF-8 byte-order mark is skipped, and everything else is read as UTF-8.
        QByteArray body = data.startsWith("\xef\xbb\xbf") ? data.mid(3) : data;
        // Cut before decoding: a cut can split a character in two.
        if (!body.isEmpty() && !body.endsWith('\n')) {
            // The text is cut back to just after the last newline; with no newline at all
            // everything goes, so "abc" becomes empty with cut set.
            body.truncate(body.lastIndexOf('\n') + 1);
            out.cut = true;
        }
        // Stateless decoding reports a sequence split at the end as an error instead of holding it
        // back for more input.
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        out.text = dec.decode(body);
        if (dec.hasError())
            throw ParseError{QStringLiteral("the file is not valid UTF-8 text"), 0, false};
    }
    // For UTF-16 the end of the last line can only be checked after decoding; for UTF-8 this
    // already holds.
    if (!out.text.isEmpty() && !out.text.endsWith(u'\n')) {
        out.text.truncate(out.text.lastIndexOf(u'\n') + 1);
        out.cut = true;
    }
    return out;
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
    // Blanks are removed first, so "01, ab" reads. An empty list gives no bytes, but a trailing
    // comma leaves an empty item, which fails.
    const QString compact = QString(list).remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return out;
    for (const QString& item : compact.split(u',')) {
        bool ok = false;
        const uint b = item.toUInt(&ok, 16);
        // The length test turns away items such as "0ff", which toUInt would accept.
        if (!ok || item.size() > 2 || b > 0xff)
            fail(lineNo, QStringLiteral("\"%1\" is not a byte in hexadecimal").arg(item));
        out.append(char(b));
    }
    return out;
}

QString fromUtf16leWithTerminator(const QByteArray& bytes) {
    QString s;
    // A last byte without a partner is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    // Only one terminating zero is removed, matching the one the writer adds.
    if (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

RegValue readValueData(const QString& data, int lineNo) {
    RegValue v;
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        // A quoted value is always a String; an ExpandString arrives only through hex(...).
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
        // More than eight digits is refused even when the value fits; a value above 32 bits
        // already makes toUInt fail.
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
        // close > 4 means there is at least one character between "hex(" and "):"; otherwise ok
        // stays false and the line fails. For example, "hex(7):" gives kind 7.
        v.kind = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : 0;
        if (!ok)
            fail(lineNo, QStringLiteral("a value kind in hex(...) is not readable"));
        v.bytes = readHexBytes(data.mid(close + 2), lineNo);
        // String and ExpandString values in this form hold UTF-16 text, which is turned back into
        // text, leaving bytes empty.
        if (v.kind == RegKind::String || v.kind == RegKind::ExpandString) {
            v.text = fromUtf16leWithTerminator(v.bytes);
            v.bytes.clear();
        } else if (v.kind == RegKind::Integer) {
            // An integer in this form must be exactly four bytes, low byte first.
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

// The text's lines, where the lines of a hexadecimal list that the writer of the file continued with a final "\" are
// joined into one. *unfinished tells whether the text ends inside such a list.
QStringList logicalLines(const QString& text, bool* unfinished) {
    QStringList pieces = text.isEmpty() ? QStringList() : text.split(u'\n');
    if (text.endsWith(u'\n'))
        pieces.removeLast(); // what follows the last line's end is no line
    QStringList out;
    QString pending;
    bool continued = false;
    for (QString& line : pieces) {
        // For files with CRLF line ends, the carriage return is removed before the continuation
        // test.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (continued) {
            // Appended in place: a list of many lines is joined in time in proportion to its length.
            pending += line.trimmed();
            continued = pending.endsWith(u'\\');
            if (continued) {
                pending.chop(1);
                out.append(QString()); // keeps line numbers close to the file's
            } else {
                out.append(std::exchange(pending, QString()));
            }
            continue;
        }
        // Only lines holding "=hex" may continue, so a line that ends in a backslash without it
        // stays one line.
        if (line.endsWith(u'\\') && line.contains(QLatin1String("=hex"), Qt::CaseInsensitive)) {
            pending = line.chopped(1);
            continued = true;
            // An empty placeholder stands for each piece but the last, so the joined line takes
            // the number of the list's last line in the file.
            out.append(QString());
            continue;
        }
        out.append(line);
    }
    *unfinished = continued;
    return out;
}

// Reads the lines into root, which holds what was read before a fault when one is thrown.
void parseLines(const QStringList& lines, bool unfinished, RegNode& root) {
    RegNode* current = nullptr;
    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (!headerSeen) {
            // The header must be the first line that is neither blank nor a comment; a missing
            // header is not taken as a cut.
            if (line != QLatin1String(FileHeader))
                fail(lineNo, QStringLiteral("the file does not begin with \"%1\"").arg(FileHeader), false);
            headerSeen = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                fail(lineNo, QStringLiteral("a key line has no closing bracket"));
            // Key lines give full paths from the tree's root, and ensure creates each missing
            // parent.
            const QStringList path = SplitKeyPath(line.mid(1, line.size() - 2));
            if (path.isEmpty())
                fail(lineNo, QStringLiteral("a key line names no key"));
            // A key that lies too deep is not taken as a cut, so a file holding one is not partly
            // kept.
            if (path.size() > MaxKeyDepth)
                fail(lineNo,
                     QStringLiteral("a key lies %1 levels deep, more than %2").arg(path.size()).arg(MaxKeyDepth),
                     false);
            current = &root.ensure(path);
            continue;
        }
        if (!current)
            fail(lineNo, QStringLiteral("a value stands before the first key"));
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(u'@')) {
            // "@" names the value whose name is empty.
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
        // A name seen twice in one key keeps its first spelling and takes the later data.
        current->setValue(v);
    }
    // This fault carries the last line's number, so read always takes it as a cut and keeps the
    // tree built so far.
    if (unfinished)
        fail(int(lines.size()), QStringLiteral("a list of bytes continues past the end of the file"));
}

} // namespace

RegFile::ReadResult RegFile::read(const QByteArray& data) {
    ReadResult result;
    QStringList lines;
    try {
        const DecodedText decoded = decodeText(data);
        bool unfinished = false;
        lines = logicalLines(decoded.text, &unfinished);
        parseLines(lines, unfinished, result.tree);
        // A cut with no parse fault still marks the result: the tree holds the lines before the
        // cut, and problem names the line after them.
        if (decoded.cut) {
            result.cut = true;
            result.problem = QStringLiteral("line %1: the file ends in the middle of this line").arg(lines.size() + 1);
        }
    } catch (const ParseError& e) {
        result.problem = e.message;
        // A fault in the last line is where a file that was cut part way ends: what stands before it is sound.
        const auto blank = [](const QString& line) { return line.trimmed().isEmpty(); };
        result.cut = e.canBeCut && e.lineNo >= 1 && std::all_of(lines.cbegin() + e.lineNo, lines.cend(), blank);
        // Otherwise the whole tree is dropped, so a damaged file gives the defaults.
        if (!result.cut)
            result.tree = RegNode();
    }
    return result;
}
