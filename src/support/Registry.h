#pragma once

#include "RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One open key of the settings store, used the way the console uses the current user's registry: open a key
// (creating it or not), read and write typed values, close. A path that begins with "\" starts at the root key;
// any other path continues from the key that is open (or from the root key when none is). Changes are saved when
// the key is closed, when another key is opened and when the object goes away.
class Registry {
public:
    static inline const QString CurrentUser = QStringLiteral("HKEY_CURRENT_USER");

    explicit Registry(RegistryStore& store = RegistryStore::instance());
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    const QString& rootKey() const { return FRootKey; }
    void setRootKey(const QString& root);

    bool openKey(const QString& path, bool canCreate);
    bool openKeyReadOnly(const QString& path);
    // Saves what was changed through this key; false when it could not be saved.
    bool closeKey();
    bool hasCurrentKey() const { return FOpen; }
    // The open key's path below the root key, pieces joined with "\".
    QString currentPath() const { return FPath.join(u'\\'); }

    bool keyExists(const QString& path);
    bool valueExists(const QString& name) const;
    RegDataType dataType(const QString& name) const;
    QStringList valueNames() const;
    QStringList keyNames() const;

    // Each read gives nothing when the value is absent or of another kind.
    std::optional<QString> readString(const QString& name) const;
    std::optional<qint32> readInteger(const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& name) const;

    // Each change fails when no key is open for writing or the name cannot be stored.
    bool writeString(const QString& name, const QString& text);
    bool writeExpandString(const QString& name, const QString& text);
    bool writeInteger(const QString& name, qint32 value);
    bool writeBinary(const QString& name, const QByteArray& data);
    bool deleteValue(const QString& name);
    // Deletes a key below the open key (or from the root key) with all its subkeys and values.
    bool deleteKey(const QString& path);

private:
    QStringList resolve(const QString& path) const;
    const RegNode* currentNode() const;
    const RegValue* currentValue(const QString& name) const;
    bool write(const RegValue& value);
    void record(RegOp op);

    RegistryStore& FStore;
    QString FRootKey = CurrentUser;
    RegNode FTree;     // the store's content as last read, with this object's changes applied
    QStringList FPath; // of the open key, below the root key
    bool FOpen = false;
    bool FWritable = false;
    QList<RegOp> FPending; // changes not yet saved
};
