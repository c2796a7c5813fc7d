/*
 * Keeps one open key over a copy of the store's tree. Every open reloads the tree from
 * RegistryStore, and every read looks only at that copy. Each change is applied to the copy at
 * once and queued in FPending. closeKey commits the queue through the store, which replays it on
 * the file's newest content. setRootKey, every open and the destructor all run closeKey first, so
 * pending changes are saved before the state they refer to is dropped. Paths are resolved against
 * the open key before it is closed.
 */
#include "Registry.h"

Registry::Registry(RegistryStore& store) : FStore(store) {}

Registry::~Registry() { closeKey(); }

void Registry::setRootKey(const QString& root) {
    // Closing first saves the changes made under the old root and drops the open path, which
    // belongs to that root.
    closeKey();
    FRootKey = root;
}

// A leading "\" or no open key starts at the root key; otherwise the pieces follow the open key's,
// so open "Software\A" plus "B" gives Software, A, B.
QStringList Registry::resolve(const QString& path) const {
    QStringList full;
    if (FOpen && !path.startsWith(u'\\'))
        full = FPath;
    full += SplitKeyPath(path);
    return full;
}

bool Registry::openKey(const QString& path, bool canCreate) {
    // Resolved before closeKey, because closing clears the FPath that a relative path builds on.
    const QStringList target = resolve(path);
    closeKey();
    // The reload after closing picks up the changes just saved as well as those saved by other
    // programs.
    FTree = FStore.load();
    const QStringList full = QStringList{FRootKey} + target;
    if (!FTree.find(full)) {
        if (!canCreate)
            return false;
        // Splitting on "\" already dropped empty pieces, so this check turns away pieces with line
        // breaks, which a key line cannot hold.
        for (const QString& piece : target)
            if (!IsStorableName(piece, true))
                return false;
        // The file holds no deeper key (reading it would take it for damage).
        if (SplitKeyPath(full.join(u'\\')).size() > MaxKeyDepth)
            return false;
        // The key exists in the copy at once and reaches the file only at the next save.
        record(RegOp{RegOp::CreateKey, full, {}});
    }
    FPath = target;
    FOpen = true;
    // A key opened here is writable whether it already existed or was just created.
    FWritable = true;
    return true;
}

bool Registry::openKeyReadOnly(const QString& path) {
    const QStringList target = resolve(path);
    closeKey();
    FTree = FStore.load();
    if (!FTree.find(QStringList{FRootKey} + target))
        return false;
    FPath = target;
    FOpen = true;
    FWritable = false;
    return true;
}

bool Registry::closeKey() {
    bool saved = true;
    // With nothing pending, no file is touched and the result is true.
    if (!FPending.isEmpty())
        saved = FStore.commit(FPending);
    // The queue is dropped even when the save failed, so those changes are not tried again at a
    // later close.
    FPending.clear();
    FOpen = false;
    FWritable = false;
    FPath.clear();
    return saved;
}

// The node is looked up anew on each call, so reads see the changes recorded since the key was
// opened.
const RegNode* Registry::currentNode() const { return FOpen ? FTree.find(QStringList{FRootKey} + FPath) : nullptr; }

const RegValue* Registry::currentValue(const QString& name) const {
    const RegNode* node = currentNode();
    return node ? node->value(name) : nullptr;
}

bool Registry::keyExists(const QString& path) {
    // Without an open key FTree may be stale, so the store is read first; with one, the answer
    // comes from the copy as it stood at the open plus this object's changes.
    if (!FOpen)
        FTree = FStore.load();
    return FTree.find(QStringList{FRootKey} + resolve(path)) != nullptr;
}

bool Registry::valueExists(const QString& name) const { return currentValue(name) != nullptr; }

RegDataType Registry::dataType(const QString& name) const {
    const RegValue* v = currentValue(name);
    return v ? v->dataType() : RegDataType::Unknown;
}

QStringList Registry::valueNames() const {
    QStringList names;
    if (const RegNode* node = currentNode())
        node->forEachValue([&](const RegValue& v) { names.append(v.name); });
    return names;
}

QStringList Registry::keyNames() const {
    QStringList names;
    if (const RegNode* node = currentNode())
        for (const RegNode* child : node->sortedChildren())
            names.append(child->name);
    return names;
}

std::optional<QString> Registry::readString(const QString& name) const {
    const RegValue* v = currentValue(name);
    if (!v || (v->kind != RegKind::String && v->kind != RegKind::ExpandString))
        return std::nullopt;
    return v->text;
}

std::optional<qint32> Registry::readInteger(const QString& name) const {
    const RegValue* v = currentValue(name);
    if (!v || v->kind != RegKind::Integer)
        return std::nullopt;
    // The stored number is unsigned and read back as signed, so dword:ffffffff gives -1.
    return qint32(v->number);
}

std::optional<QByteArray> Registry::readBinary(const QString& name) const {
    const RegValue* v = currentValue(name);
    if (!v || v->dataType() != RegDataType::Binary)
        return std::nullopt;
    return v->bytes;
}

void Registry::record(RegOp op) {
    // Applying the change to FTree first lets this object read its own writes before they are
    // saved; at commit, the same op is replayed on the file's newest content.
    op.applyTo(FTree);
    FPending.append(std::move(op));
}

bool Registry::write(const RegValue& value) {
    // An empty value name is accepted here; a name with a line break is refused.
    if (!FOpen || !FWritable || !IsStorableName(value.name, false))
        return false;
    record(RegOp{RegOp::SetValue, QStringList{FRootKey} + FPath, value});
    return true;
}

bool Registry::writeString(const QString& name, const QString& text) { return write(RegValue::makeText(name, text)); }

bool Registry::writeExpandString(const QString& name, const QString& text) {
    return write(RegValue::makeText(name, text, RegKind::ExpandString));
}

bool Registry::writeInteger(const QString& name, qint32 value) { return write(RegValue::makeInteger(name, value)); }

bool Registry::writeBinary(const QString& name, const QByteArray& data) {
    return write(RegValue::makeBinary(name, data));
}

bool Registry::deleteValue(const QString& name) {
    if (!FWritable || !valueExists(name))
        return false;
    // A delete needs only the value's name; its empty text is never read.
    record(RegOp{RegOp::DeleteValue, QStringList{FRootKey} + FPath, RegValue::makeText(name, QString())});
    return true;
}

bool Registry::deleteKey(const QString& path) {
    const QStringList target = resolve(path);
    // An empty target would be the root key itself, so it is refused; a key open read-only refuses
    // too.
    if (target.isEmpty() || (FOpen && !FWritable))
        return false;
    if (!FOpen)
        FTree = FStore.load();
    const QStringList full = QStringList{FRootKey} + target;
    if (!FTree.find(full))
        return false;
    record(RegOp{RegOp::DeleteKey, full, {}});
    // With no key open, no later close would save the deletion, so it is saved here and the result
    // tells whether the save worked.
    if (!FOpen)
        return closeKey();
    return true;
}
