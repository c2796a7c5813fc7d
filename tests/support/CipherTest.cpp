#include "support/Cipher.h"
#include "common/TestEnv.h"
#include "support/AnsiCodePage.h"
#include "support/ProductInfo.h"
#include "support/Registry.h"

#include <QRegularExpression>

#include <random>

namespace {

class CipherTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        SetCipherKeys(TCipherKeys::defaults());
    }
    void TearDown() override {
        SetCipherKeys(TCipherKeys::defaults());
        TestEnv::TearDown();
    }
};

bool isUpperHex(const QString& s) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]*$"));
    return hex.match(s).hasMatch();
}

TEST_F(CipherTest, HexEncodingPadsEveryByteToTwoUpperCaseDigits) {
    EXPECT_EQ(BytesToHex(QByteArray()), "");
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x0f\x10\xab\xff", 5)), "000F10ABFF");
}

TEST_F(CipherTest, HexDecodingIgnoresADanglingDigitAndDoesNotValidate) {
    EXPECT_EQ(HexToBytes("0A1"), QByteArray("\x0a"));
    EXPECT_EQ(HexToBytes(""), QByteArray());
    // Lower-case "a" counts as its code minus 55 (42): 0 * 16 + 42.
    EXPECT_EQ(HexToBytes("0a"), QByteArray("\x2a"));
    EXPECT_EQ(HexToBytes("FF00"), QByteArray("\xff\x00", 2));
}

TEST_F(CipherTest, HexCodecRoundTripsRandomBytes) {
    std::mt19937 gen(20161031);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        for (int n = length(gen); n > 0; --n)
            bytes.append(char(byte(gen)));
        const QString hex = BytesToHex(bytes);
        ASSERT_EQ(hex.size(), 2 * bytes.size());
        ASSERT_TRUE(isUpperHex(hex)) << qPrintable(hex);
        ASSERT_EQ(HexToBytes(hex), bytes);
    }
}

// Worked by hand with start key 1234h, multiplier 2, addend 3:
//  12h: c = 12h xor 12h = 0, so 12h stands; k = 1234h * 2 + 3 = 246Bh
//  00h: c = 00h xor 24h = 24h;           k = (246Bh + 24h) * 2 + 3 = 4921h
//  FFh: c = FFh xor 49h = B6h
TEST_F(CipherTest, StreamCipherFollowsTheRunningKey) {
    const TStrKey key{2, 3};
    EXPECT_EQ(EncryptStr(QByteArray("\x12\x00\xff", 3), 0x1234, key), "1224B6");
    // Only the low 16 bits of the constants take part; the key arithmetic wraps modulo 65536.
    EXPECT_EQ(EncryptStr(QByteArray("\x12\x00\xff", 3), 0x1234, TStrKey{0x70002, 0x30003}), "1224B6");
    EXPECT_EQ(EncryptStr(QByteArray("\x01\x01", 2), 0xFFFF, TStrKey{0xFFFF, 0xFFFF}), "FEFE");
    // A zero byte in the input is the one thing decryption cannot give back.
    EXPECT_NE(DecryptStr("1224B6", 0x1234, key), QByteArray("\x12\x00\xff", 3));
    EXPECT_EQ(DecryptStr(EncryptStr("\x12\x01\xff", 0x1234, key), 0x1234, key), QByteArray("\x12\x01\xff"));
}

TEST_F(CipherTest, StreamCipherRoundTripsRandomBytesWithoutZeros) {
    std::mt19937 gen(8051);
    std::uniform_int_distribution<int> byte(1, 255), length(0, 80), key(0, 0xFFFF);
    for (int round = 0; round < 500; ++round) {
        QByteArray plain;
        for (int n = length(gen); n > 0; --n)
            plain.append(char(byte(gen)));
        const quint16 start = quint16(key(gen));
        const TStrKey k{key(gen), key(gen)};
        ASSERT_EQ(DecryptStr(EncryptStr(plain, start, k), start, k), plain) << round;
    }
}

TEST_F(CipherTest, LoginPasswordHasTwoDigitsPerCharacter) {
    EXPECT_EQ(EncryptPassword(""), "");
    const QString login = EncryptPassword("bluefern");
    EXPECT_EQ(login.size(), 16);
    EXPECT_TRUE(isUpperHex(login));
    EXPECT_NE(login, EncryptPassword("bluefeRn"));
}

TEST_F(CipherTest, LoginPasswordUsesOnlyTheLowByteOfEachCharacter) {
    // U+4E2D and U+512D share their low byte 2Dh.
    EXPECT_EQ(EncryptPassword(QString::fromUtf16(u"a\u4E2Db")), EncryptPassword(QString::fromUtf16(u"a\u512Db")));
    EXPECT_EQ(EncryptPassword(QString::fromUtf16(u"\u4E2D")), EncryptPassword("-"));
}

TEST_F(CipherTest, ACharacterEqualToTheKeysHighByteStandsUnchanged) {
    const TEncryptionKey key{0x4100, 1, 0}; // high byte 41h: "A"
    // "A" stands; the key advances as for 0: 4100h. The second "A" stands too.
    EXPECT_EQ(EncryptPassword("AA", key), "4141");
    // "B": c = 42h xor 41h = 03h; k = 4103h, high byte still 41h, so "A" stands after it.
    EXPECT_EQ(EncryptPassword("BA", key), "0341");
    // The default key's first high byte is 5Ah ("Z").
    EXPECT_EQ(EncryptPassword("Z").left(2), "5A");
}

// The keys are fixed for all time: these results must never change, or existing logins and stored values break.
// (Worked out apart from this code, from the algorithm and the default keys.)
const QString PINNED_LOGIN = QStringLiteral("38B8A98D7C098CF9");
const QString PINNED_VERSION = QStringLiteral("7D2A7A9F");

TEST_F(CipherTest, DefaultKeysGiveTheirFixedResults) {
    EXPECT_EQ(EncryptPassword("bluefern"), PINNED_LOGIN);
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(StrEncrypt("10.2"), PINNED_VERSION);
    EXPECT_EQ(StrDecrypt(PINNED_VERSION), "10.2");
}

TEST_F(CipherTest, KeysComeFromTheSettingsWhenThereAreAny) {
    const QString defaultLogin = EncryptPassword("secret");
    const QString defaultStored = StrEncrypt("secret");
    LoadCipherKeys(); // no settings: the defaults
    EXPECT_EQ(EncryptPassword("secret"), defaultLogin);

    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(AppRegKey() + "\\Cipher", true));
        reg.writeInteger("LoginStartKey", 0x4100);
        reg.writeInteger("LoginMultKey", 1);
        reg.writeInteger("LoginAddKey", 0);
        reg.writeInteger("StrStartKey", 0x10000 + 0x1234); // only the low 16 bits count
        reg.writeInteger("StrMultKey", 2);
        reg.writeString("StrAddKey", "not a number"); // keeps its default
    }
    LoadCipherKeys();
    EXPECT_EQ(EncryptPassword("AA"), "4141");
    EXPECT_EQ(CipherKeys().StrStartKey, 0x1234);
    EXPECT_EQ(CipherKeys().StrKey.StrEncryptDecryptC1, 2);
    EXPECT_EQ(CipherKeys().StrKey.StrEncryptDecryptC2, TCipherKeys::defaults().StrKey.StrEncryptDecryptC2);
    EXPECT_NE(StrEncrypt("secret"), defaultStored);
    EXPECT_EQ(StrDecrypt(StrEncrypt("secret")), "secret");
}

struct CodePageCase {
    const char* label;
    const char* oemCodePage;
    QString alphabet; // characters the code page holds; no character 0
};

class StoredValueRoundTrip : public CipherTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(StoredValueRoundTrip, GivesBackEveryTextTheCodePageHolds) {
    setEnv("QPW_OEM_CODEPAGE", GetParam().oemCodePage);
    const QString alphabet = GetParam().alphabet;
    std::mt19937 gen(1998);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), length(0, 24);
    EXPECT_EQ(StrEncrypt(""), "");
    EXPECT_EQ(StrDecrypt(""), "");
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int n = length(gen); n > 0; --n)
            text += alphabet[pick(gen)];
        const QString stored = StrEncrypt(text);
        ASSERT_TRUE(isUpperHex(stored));
        ASSERT_EQ(StrDecrypt(stored), text) << qPrintable(text);
    }
}

QString latinAlphabet() {
    QString s;
    for (ushort c = 0x20; c < 0x7f; ++c)
        s += QChar(c);
    for (ushort c = 0xa0; c <= 0xff; ++c)
        s += QChar(c);
    return s + QString::fromUtf16(u"€ŠšŽžŒœŸƒ‘’“”•–—™");
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, StoredValueRoundTrip,
    ::testing::Values(CodePageCase{"Western", "437", latinAlphabet()},
                      CodePageCase{"OtherWestern", "850", latinAlphabet()},
                      CodePageCase{"Simplified", "936",
                                   QString::fromUtf16(u"abcXYZ019 .'\"\\奇尔文档管家管理器网络版数据库用户密码组织")},
                      CodePageCase{"Traditional", "950",
                                   QString::fromUtf16(u"abcXYZ019 .'\"\\奇爾文件管家管理器網路版資料庫使用者密碼")}),
    [](const ::testing::TestParamInfo<CodePageCase>& info) { return std::string(info.param.label); });

TEST_F(CipherTest, ACharacterTheCodePageCannotHoldComesBackAsAQuestionMark) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(StrDecrypt(StrEncrypt(QString::fromUtf16(u"a中b"))), "a?b");
    EXPECT_EQ(ToAnsi(QString::fromUtf16(u"€"), 1252), QByteArray("\x80"));
    setEnv("QPW_OEM_CODEPAGE", "936");
    EXPECT_EQ(StrDecrypt(StrEncrypt(QString::fromUtf16(u"中ä"))), QString::fromUtf16(u"中?"));
}

TEST_F(CipherTest, TheAnsiCodePageFollowsTheOemCodePage) {
    EXPECT_EQ(AnsiCodePageFor(936), 936);
    EXPECT_EQ(AnsiCodePageFor(950), 950);
    EXPECT_EQ(AnsiCodePageFor(437), 1252);
    EXPECT_EQ(AnsiCodePageFor(850), 1252);
    EXPECT_EQ(ToAnsi(QString::fromUtf16(u"中"), 936), QByteArray("\xd6\xd0"));
    EXPECT_EQ(ToAnsi(QString::fromUtf16(u"中"), 950), QByteArray("\xa4\xa4"));
}

} // namespace
