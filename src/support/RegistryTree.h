#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The in-memory form of the console's settings store: a tree of keys, each with named values, where key and value
// names match without regard to letter case and keep the case they were first written with.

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
    QList<RegValue> values;        // in the order they were first written
    std::vector<RegNode> children; // kept sorted by case-folded name

    const RegNode* child(const QString& childName) const;
    RegNode* child(const QString& childName);
    RegNode& ensureChild(const QString& childName);
    bool removeChild(const QString& childName);

    const RegNode* find(const QStringList& path) const;
    RegNode* find(const QStringList& path);
    RegNode& ensure(const QStringList& path);

    const RegValue* value(const QString& valueName) const;
    // Replaces a value of the same name in place (keeping the name's first spelling) or appends it.
    void setValue(const RegValue& v);
    bool removeValue(const QString& valueName);

    bool operator==(const RegNode& other) const = default;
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
QByteArray serialize(const RegNode& root);
// Returns the tree, or nothing with *error set when the text is not a registry file.
std::optional<RegNode> parse(const QByteArray& data, QString* error);
} // namespace RegFile
