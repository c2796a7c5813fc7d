/*
 * Typed reads that fall back to a default, plus helpers to write or clear values, all working
 * through a Registry. Each read asks Registry for its typed value; when nothing comes back,
 * dropWrongKind decides whether a value of another kind is removed. The functions that take an
 * open Registry leave saving to that key's close.
 */
#include "RegValues.h"

namespace {

// Called after a typed read found nothing of its kind: a value that exists under the name is of another kind.
void dropWrongKind(Registry& reg, const QString& name, bool deleteWrongType) {
    // After a typed read failed, an existing name means a value of another kind. On a key open
    // read-only, deleteValue refuses, so the value stays.
    if (deleteWrongType && reg.valueExists(name))
        reg.deleteValue(name);
}

} // namespace

qint32 ReadIntDef(Registry& reg, const QString& name, qint32 def, bool deleteWrongType) {
    if (const auto v = reg.readInteger(name))
        return *v;
    dropWrongKind(reg, name, deleteWrongType);
    return def;
}

bool ReadBoolDef(Registry& reg, const QString& name, bool def, bool deleteWrongType) {
    // The default goes in as 0 or 1, so an absent value gives def back unchanged; a stored 2 or -1
    // reads as true.
    return ReadIntDef(reg, name, def ? 1 : 0, deleteWrongType) != 0;
}

QString ReadStrDef(Registry& reg, const QString& name, const QString& def, bool deleteWrongType) {
    // An empty stored string counts as absent, but since it has the right kind it is never
    // deleted.
    if (const auto v = reg.readString(name))
        return v->isEmpty() ? def : *v;
    dropWrongKind(reg, name, deleteWrongType);
    return def;
}

qint32 ReadIntRange(Registry& reg, const QString& name, qint32 lowest, qint32 highest, qint32 def,
                    bool deleteWrongType) {
    const qint32 v = ReadIntDef(reg, name, def, deleteWrongType);
    // The range is checked only after the default was chosen, so a def outside lowest..highest
    // still comes back as is; for example, lowest 1, highest 5, def 3 and a stored 9 give 3.
    return (v < lowest || v > highest) ? def : v;
}

void WriteStrOrDelete(Registry& reg, const QString& name, const QString& text, bool deleteIfEmpty) {
    if (text.isEmpty() && deleteIfEmpty)
        reg.deleteValue(name);
    else
        reg.writeString(name, text);
}

bool ClearKeyValues(const QString& rootKey, const QString& keyPath, RegistryStore& store) {
    Registry reg(store);
    reg.setRootKey(rootKey);
    if (!reg.openKey(keyPath, false))
        return false;
    ClearKeyValues(reg);
    // The result is closeKey's: whether the deletions reached the store.
    return reg.closeKey();
}

void ClearKeyValues(Registry& openKey) {
    for (const QString& name : openKey.valueNames())
        openKey.deleteValue(name);
}
