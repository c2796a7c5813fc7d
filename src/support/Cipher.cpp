/*
 * Keeps one set of keys for the whole process and runs every transform through encryptBytes with a
 * start key, a multiplier and an addend cut to 16 bits. The keys are the defaults until they are
 * loaded or set. StrEncrypt takes text to the system ANSI code page's bytes, then through the
 * stream to upper-case hexadecimal. StrDecrypt undoes hexadecimal, stream and code page in the
 * reverse order. EncryptPassword feeds only each code unit's low byte to the same stream and has
 * no reading counterpart.
 */
#include "Cipher.h"

#include "AnsiCodePage.h"
#include "ProductInfo.h"
#include "RegValues.h"

namespace {

// A function-local static, so it is built from the defaults on first use, before any caller can
// read or replace it.
TCipherKeys& keysInForce() {
    static TCipherKeys keys = TCipherKeys::defaults();
    return keys;
}

quint16 low16(qint32 v) { return quint16(v & 0xffff); }

quint8 highByte(quint16 k) { return quint8(k >> 8); }

// In 32-bit unsigned arithmetic: 16-bit operands would be promoted to int, whose product can overflow.
quint16 advance(quint16 k, quint8 c, quint16 mult, quint16 add) {
    // The key and c are added modulo 65536 before the multiplication: with k 0x0100, c 0x02,
    // multiplier 3 and addend 1 the new key is 0x0102 times 3 plus 1, which is 0x0307.
    return quint16((quint32(quint16(k + c)) * mult + add) & 0xffffu);
}

// The one stream step both transforms share: c = b xor high(k); the key advances with c; a zero c leaves b as is.
QByteArray encryptBytes(const QByteArray& plain, quint16 k, quint16 mult, quint16 add) {
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const quint8 b = quint8(plain[i]);
        const quint8 c = b ^ highByte(k);
        k = advance(k, c, mult, add);
        // A byte equal to the key's high byte would come out as 0, so it is written unchanged
        // instead; DecryptStr recognises such a byte by that equality.
        out[i] = char(c == 0 ? b : c);
    }
    return out;
}

} // namespace

TCipherKeys TCipherKeys::defaults() {
    TCipherKeys keys;
    keys.LoginKey = TEncryptionKey{0x5A3C, 0x6D2B, 0x3E91};
    keys.StrStartKey = 0x4C7E;
    keys.StrKey = TStrKey{0x7A15, 0x2B69};
    return keys;
}

const TCipherKeys& CipherKeys() { return keysInForce(); }

void SetCipherKeys(const TCipherKeys& keys) { keysInForce() = keys; }

// Starts from the defaults rather than the keys in force, so keys put in by SetCipherKeys are
// replaced; without the subkey the defaults alone go into force.
void LoadCipherKeys() {
    TCipherKeys keys = TCipherKeys::defaults();
    Registry reg;
    if (reg.openKeyReadOnly(AppRegKey() + QStringLiteral("\\Cipher"))) {
        auto read = [&](const char* name, qint32 def) { return qint32(low16(ReadIntDef(reg, name, def, false))); };
        keys.LoginKey.StartKey = read("LoginStartKey", keys.LoginKey.StartKey);
        keys.LoginKey.MultKey = read("LoginMultKey", keys.LoginKey.MultKey);
        keys.LoginKey.AddKey = read("LoginAddKey", keys.LoginKey.AddKey);
        keys.StrStartKey = quint16(read("StrStartKey", keys.StrStartKey));
        keys.StrKey.StrEncryptDecryptC1 = read("StrMultKey", keys.StrKey.StrEncryptDecryptC1);
        keys.StrKey.StrEncryptDecryptC2 = read("StrAddKey", keys.StrKey.StrEncryptDecryptC2);
    }
    SetCipherKeys(keys);
}

QString BytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToBytes(const QString& hex) {
    // "A" gives 65 minus 55, which is 10, so "4A" becomes 16 times 4 plus 10, which is 74.
    // Lower-case "a", which BytesToHex never writes, would give 42.
    auto v = [](QChar c) { return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : c.unicode() - 55; };
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype j = 0; j < out.size(); ++j)
        out[j] = char(16 * v(hex[2 * j]) + v(hex[2 * j + 1]));
    return out;
}

QString EncryptStr(const QByteArray& plain, quint16 startKey, const TStrKey& key) {
    return BytesToHex(encryptBytes(plain, startKey, low16(key.StrEncryptDecryptC1), low16(key.StrEncryptDecryptC2)));
}

QByteArray DecryptStr(const QString& hex, quint16 startKey, const TStrKey& key) {
    const quint16 mult = low16(key.StrEncryptDecryptC1);
    const quint16 add = low16(key.StrEncryptDecryptC2);
    QByteArray bytes = HexToBytes(hex);
    quint16 k = startKey;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 c = quint8(bytes[i]);
        if (c == highByte(k)) {
            // The encryption left this byte standing (its c was 0): the key advanced with 0.
            k = advance(k, 0, mult, add);
        } else {
            bytes[i] = char(c ^ highByte(k));
            k = advance(k, c, mult, add);
        }
    }
    return bytes;
}

QString StrEncrypt(const QString& text) {
    const TCipherKeys& keys = CipherKeys();
    return EncryptStr(ToAnsi(text, GetAnsiCodePage()), keys.StrStartKey, keys.StrKey);
}

QString StrDecrypt(const QString& hex) {
    const TCipherKeys& keys = CipherKeys();
    return FromAnsi(DecryptStr(hex, keys.StrStartKey, keys.StrKey), GetAnsiCodePage());
}

std::optional<QString> StrEncryptIntact(const QString& text) {
    QString stored = StrEncrypt(text);
    // The stored form is read back with the same keys and code page, and any difference, however
    // it arose, turns the text down.
    if (StrDecrypt(stored) != text)
        return std::nullopt;
    return stored;
}

QString EncryptPassword(const QString& password) { return EncryptPassword(password, CipherKeys().LoginKey); }

QString EncryptPassword(const QString& password, const TEncryptionKey& key) {
    // Only the low byte of each UTF-16 code unit takes part.
    QByteArray lowBytes(password.size(), Qt::Uninitialized);
    // Characters that share a low byte give the same input: U+0141 and "A" (U+0041) both become
    // 0x41.
    for (qsizetype i = 0; i < password.size(); ++i)
        lowBytes[i] = char(password[i].unicode() & 0xff);
    return BytesToHex(encryptBytes(lowBytes, low16(key.StartKey), low16(key.MultKey), low16(key.AddKey)));
}
