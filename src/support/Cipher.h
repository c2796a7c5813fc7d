#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Two keyed byte-stream transforms: every byte is combined by exclusive-or with the high byte of a 16-bit running
// key, which advances after every byte by a multiplication and an addition (all modulo 65536).
//  - EncryptPassword: the typed password of a product user to the password that the user's server login receives.
//    Every program that logs in as a product user derives it the same way; it has no inverse.
//  - StrEncrypt / StrDecrypt: stored secrets (saved passwords of the connection history, the version mark inside a
//    database) to hexadecimal text and back.
// The keys are fixed for all time: changing one makes existing logins and stored values unreadable. They are
// settings (subkey "Cipher" of the console's key) whose defaults are the values every installation uses.

struct TEncryptionKey {
    qint32 StartKey = 0;
    qint32 MultKey = 0;
    qint32 AddKey = 0;
};

struct TStrKey {
    qint32 StrEncryptDecryptC1 = 0; // multiplier
    qint32 StrEncryptDecryptC2 = 0; // addend
};

struct TCipherKeys {
    TEncryptionKey LoginKey;
    quint16 StrStartKey = 0;
    TStrKey StrKey;

    static TCipherKeys defaults();
};

// The keys in force; the defaults until LoadCipherKeys or SetCipherKeys.
const TCipherKeys& CipherKeys();
void SetCipherKeys(const TCipherKeys& keys);
// Reads the keys from the settings (values missing or of another kind keep their defaults) and puts them in force.
void LoadCipherKeys();

QString BytesToHex(const QByteArray& bytes);
// Half the text's length in bytes (a dangling last character is ignored); not validated: a character other than
// "0"-"9" counts as its code minus 55, so "A"-"F" give 10-15 and anything else a wrong byte.
QByteArray HexToBytes(const QString& hex);

QString EncryptStr(const QByteArray& plain, quint16 startKey, const TStrKey& key);
QByteArray DecryptStr(const QString& hex, quint16 startKey, const TStrKey& key);

QString StrEncrypt(const QString& text);
QString StrDecrypt(const QString& hex);
// The stored form of a secret that reads back exactly as it is; nothing for one that would read back otherwise,
// since the stored form keeps the code page's bytes: a character that the code page cannot hold would come back as
// "?", and a NUL character as another one.
std::optional<QString> StrEncryptIntact(const QString& text);

QString EncryptPassword(const QString& password);
QString EncryptPassword(const QString& password, const TEncryptionKey& key);
