#pragma once

#include "Registry.h"

// Typed reads and writes on an open key. A read never fails: an absent value, or one of another kind, gives the
// default; with deleteWrongType set, a value of another kind is deleted so that it counts as absent from then on.

qint32 ReadIntDef(Registry& reg, const QString& name, qint32 def, bool deleteWrongType);
// An integer value read as a boolean: anything but 0 is true.
bool ReadBoolDef(Registry& reg, const QString& name, bool def, bool deleteWrongType);
// A string value; an empty string also gives the default.
QString ReadStrDef(Registry& reg, const QString& name, const QString& def, bool deleteWrongType);
// ReadIntDef, with a result below lowest or above highest giving the default.
qint32 ReadIntRange(Registry& reg, const QString& name, qint32 lowest, qint32 highest, qint32 def,
                    bool deleteWrongType);

// Deletes the value when text is empty and deleteIfEmpty is set; writes the text otherwise.
void WriteStrOrDelete(Registry& reg, const QString& name, const QString& text, bool deleteIfEmpty);
// Deletes every value of the key (its subkeys stay). The key is not created when it is missing.
bool ClearKeyValues(const QString& rootKey, const QString& keyPath, RegistryStore& store = RegistryStore::instance());
// The same on a key that is open for writing; saved with the key's other changes.
void ClearKeyValues(Registry& openKey);
