// Hexadecimal text and the stored-secret cipher: any stored text decodes without a fault, and any secret enciphered
// without a NUL byte deciphers to itself.
#include "FuzzCheck.h"

#include "support/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // A stored value as a damaged or edited settings file may hold it.
    (void)HexToBytes(text);
    (void)StrDecrypt(text);

    FUZZ_CHECK(HexToBytes(BytesToHex(bytes)) == bytes);
    // A NUL byte enciphers to the key byte, which deciphering takes for a byte the cipher left standing: the stored
    // form cannot hold it (StrEncryptIntact refuses such a secret).
    const TCipherKeys& keys = CipherKeys();
    if (!bytes.contains('\0'))
        FUZZ_CHECK(DecryptStr(EncryptStr(bytes, keys.StrStartKey, keys.StrKey), keys.StrStartKey, keys.StrKey) ==
                   bytes);
    if (const std::optional<QString> stored = StrEncryptIntact(text))
        FUZZ_CHECK(StrDecrypt(*stored) == text);
    (void)EncryptPassword(text);
    return 0;
}
