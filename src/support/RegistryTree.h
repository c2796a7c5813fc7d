#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The in-memory form of the console's settings store: a tree of keys, each with named values, where key and value
// names match without regard to letter case and keep the case they were first written with.

// The deepest key the settings file may hold, counted in key names from the root key (HKEY_CURRENT_USER is level
// 1). Windows' registry stops at the same depth, and the console's own keys lie a few levels down. A deeper key
// in the file is damage, and no key deeper than this is created: the limit bounds the work and the stack that reading,
// copying, writing and freeing the tree take, whatever a file holds.
constexpr qsizetype MaxKeyDepth = 512;

enum class RegDataType { Unknown, String, ExpandString, Integer, Binary };

// Value kinds as numbered by the registry file format (REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD).
namespace RegKind {
constexpr int String = 1;
constexpr int ExpandString = 2;
constexpr int Binary = 3;
constexpr int Integer = 4;
} // namespace RegKind

struct RegValue {
    QString name;
    int kind = RegKind::String;
    QString text;       // String and ExpandString
    quint32 number = 0; // Integer
    QByteArray bytes;   // Binary, and the raw data of kinds this program does not interpret

    static RegValue makeText(const QString& name, const QString& text, int kind = RegKind::String);
    static RegValue makeInteger(const QString& name, qint32 value);
    static RegValue makeBinary(const QString& name, const QByteArray& data);

    RegDataType dataType() const;
    bool operator==(const RegValue& other) const = default;
};

class RegNode {
public:
    QString name;

    const RegNode* child(const QString& childName) const;
    RegNode* child(const QString& childName);
    RegNode& ensureChild(const QString& childName);
    bool removeChild(const QString& childName);
    qsizetype childCount() const { return qsizetype(FChildren.size()); }
    // The subkeys, ordered by case-folded name.
    std::vector<const RegNode*> sortedChildren() const;

    const RegNode* find(const QStringList& path) const;
    RegNode* find(const QStringList& path);
    RegNode& ensure(const QStringList& path);

    // Calls f with each value in the order they were first written. (Not a std::views range: the fuzz targets are
    // built with clang 14, which cannot compile the <ranges> of the GNU C++ library 12.)
    template <typename F> void forEachValue(F f) const {
        for (const auto& entry : FValues)
            f(entry.second);
    }
    qsizetype valueCount() const { return qsizetype(FValues.size()); }
    const RegValue* value(const QString& valueName) const;
    // Replaces a value of the same name in place (keeping the name's first spelling) or appends it.
    void setValue(const RegValue& v);
    bool removeValue(const QString& valueName);

private:
    // Subkeys and values are found by their case-folded names through hashes: reading, finding and changing them take
    // the same short time however many a key holds, and a file is read in time in proportion to its size.
    std::vector<RegNode> FChildren; // in no particular order
    QHash<QString, std::size_t> FChildIndex;
    std::map<quint64, RegValue> FValues; // by the order of their first writing
    QHash<QString, quint64> FValueOrder;
    quint64 FNextOrder = 0;
};

// One change made through a key; replayed on the file's newest content when saving, so that two consoles that
// write at the same time keep each other's values.
struct RegOp {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = CreateKey;
    QStringList path; // from the tree's root, first element the root key name
    RegValue value;   // SetValue: the value; DeleteValue: only its name

    void applyTo(RegNode& root) const;
};

// Splits a key path at "\" and drops empty pieces ("\A\\B\" gives A, B).
QStringList SplitKeyPath(const QString& path);
// A key or value name that the file format can hold: no line breaks, and no "\" in key names.
bool IsStorableName(const QString& name, bool isKeyName);

// The registry file format ("Windows Registry Editor Version 5.00").
namespace RegFile {
// Writes a key's line when it holds values or no subkeys; the keys above it follow from its path, as they do when
// a registry editor imports the file. The file thus grows with the tree, not with the square of its depth.
QByteArray serialize(const RegNode& root);

struct ReadResult {
    // The file's keys and values. When the file ends in the middle of a line, those that stood before that line;
    // when it is damaged in another way, none.
    RegNode tree;
    QString problem;  // what is wrong with the file; empty when it is sound
    bool cut = false; // the file ends in the middle of a line (a save or copy that stopped part way)

    bool sound() const { return problem.isEmpty(); }
};
ReadResult read(const QByteArray& data);
} // namespace RegFile
