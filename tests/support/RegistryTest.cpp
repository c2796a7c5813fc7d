#include "support/Registry.h"
#include "common/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

class RegistryTest : public TestEnv {
protected:
    RegistryStore& store() { return RegistryStore::instance(); }
};

TEST_F(RegistryTest, KeepsEachKindOfValue) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        EXPECT_TRUE(reg.writeString("Text", "abc"));
        EXPECT_TRUE(reg.writeInteger("Number", -12));
        EXPECT_TRUE(reg.writeBinary("Bytes", QByteArray("\x00\x01\xff", 3)));
        EXPECT_TRUE(reg.writeExpandString("Expand", "%HOME%/x"));
    }
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_EQ(reg.readString("Text"), QString("abc"));
    EXPECT_EQ(reg.readInteger("Number"), -12);
    EXPECT_EQ(reg.readBinary("Bytes"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reg.readString("Expand"), QString("%HOME%/x"));
    EXPECT_EQ(reg.dataType("Text"), RegDataType::String);
    EXPECT_EQ(reg.dataType("Number"), RegDataType::Integer);
    EXPECT_EQ(reg.dataType("Bytes"), RegDataType::Binary);
    EXPECT_EQ(reg.dataType("Expand"), RegDataType::ExpandString);
    EXPECT_EQ(reg.dataType("Missing"), RegDataType::Unknown);
    // A read of another kind gives nothing rather than a converted value.
    EXPECT_FALSE(reg.readInteger("Text"));
    EXPECT_FALSE(reg.readString("Number"));
    EXPECT_FALSE(reg.readBinary("Text"));
    EXPECT_EQ(reg.valueNames(), QStringList({"Text", "Number", "Bytes", "Expand"}));
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key + "\\DBPool", true));
        reg.writeInteger("CharSet", 1);
        reg.writeInteger("CHARSET", 2); // the same value
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey("SOFTWARE\\qir paperwell manager", false));
    EXPECT_EQ(reg.keyNames(), QStringList{"DBPool"});
    ASSERT_TRUE(reg.openKey("\\software\\QIR PAPERWELL MANAGER\\dbpool", false));
    EXPECT_EQ(reg.valueNames(), QStringList{"CharSet"});
    EXPECT_EQ(reg.readInteger("charset"), 2);
    EXPECT_TRUE(reg.valueExists("cHaRsEt"));
}

TEST_F(RegistryTest, PathsContinueFromTheOpenKeyUnlessTheyStartAtTheRoot) {
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software", true));
    ASSERT_TRUE(reg.openKey("Qir Paperwell Manager\\Theme", true));
    EXPECT_EQ(reg.currentPath(), "Software\\Qir Paperwell Manager\\Theme");
    ASSERT_TRUE(reg.openKey("\\Other", true));
    EXPECT_EQ(reg.currentPath(), "Other");
    reg.closeKey();
    EXPECT_TRUE(reg.keyExists("Software\\Qir Paperwell Manager\\Theme"));
    EXPECT_FALSE(reg.keyExists("Software\\Nothing"));
}

TEST_F(RegistryTest, OpeningWithoutCreatingLeavesAMissingKeyMissing) {
    Registry reg;
    EXPECT_FALSE(reg.openKey(Key, false));
    EXPECT_FALSE(reg.openKeyReadOnly(Key));
    EXPECT_FALSE(reg.writeString("Name", "x"));
    reg.closeKey();
    EXPECT_FALSE(QFile::exists(registryFile()));

    ASSERT_TRUE(reg.openKey(Key, true)); // an empty key that is created stays
    reg.closeKey();
    Registry again;
    EXPECT_TRUE(again.openKey(Key, false));
}

TEST_F(RegistryTest, AReadOnlyKeyRefusesChanges) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeString("Name", "kept");
    }
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_FALSE(reg.writeString("Name", "changed"));
    EXPECT_FALSE(reg.deleteValue("Name"));
    EXPECT_EQ(reg.readString("Name"), QString("kept"));
}

TEST_F(RegistryTest, DeletesValuesAndKeys) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key + "\\DBPool\\0", true));
        reg.writeString("Server", "s");
        ASSERT_TRUE(reg.openKey("\\" + Key, true));
        reg.writeString("A", "1");
        reg.writeString("B", "2");
        EXPECT_TRUE(reg.deleteValue("a"));
        EXPECT_FALSE(reg.deleteValue("a"));
        EXPECT_TRUE(reg.deleteKey("dbpool"));
        EXPECT_FALSE(reg.deleteKey("dbpool"));
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, false));
    EXPECT_EQ(reg.valueNames(), QStringList{"B"});
    EXPECT_TRUE(reg.keyNames().isEmpty());
}

// Texts that the file format must carry unchanged, as values, value names and key names.
struct TextCase {
    const char* label;
    QString text;
};

class RegistryTextTest : public RegistryTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RegistryTextTest, SurvivesSaveAndLoad) {
    const QString text = GetParam().text;
    const bool nameCanHoldIt = !text.contains('\n') && !text.contains('\r');
    const QString keyName = QString(text).replace('\\', '/');
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        ASSERT_TRUE(reg.writeString("Value", text));
        if (nameCanHoldIt) {
            ASSERT_TRUE(reg.writeString(text, "named"));
            ASSERT_TRUE(keyName.isEmpty() || reg.openKey(keyName, true));
        } else {
            EXPECT_FALSE(reg.writeString(text, "named"));
        }
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, false));
    EXPECT_EQ(reg.readString("Value"), text);
    if (nameCanHoldIt) {
        EXPECT_EQ(reg.readString(text), QString("named"));
        if (!keyName.isEmpty()) {
            EXPECT_EQ(reg.keyNames(), QStringList{keyName});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RegistryTextTest,
    ::testing::Values(TextCase{"Empty", ""}, TextCase{"Plain", "Qir Paperwell"},
                      TextCase{"Chinese", QString::fromUtf8("奇尔文档管家 管理器")},
                      TextCase{"Emoji", QString::fromUtf8("x\U0001F600y")}, TextCase{"Quotes", "say \"hi\" and 'bye'"},
                      TextCase{"Backslashes", "C:\\Lang\\x.dlg\\"}, TextCase{"EqualsAndBrackets", "a=b]=[c] @=\"d\""},
                      TextCase{"LineBreaks", "one\r\ntwo\nthree"},
                      TextCase{"TabAndControl", QString("a\tb") + QChar(1)}, TextCase{"Blanks", "  padded  "},
                      TextCase{"Semicolon", "; not a comment"}, TextCase{"HexLookalike", "hex:41,42"},
                      TextCase{"EndsInBackslashQuote", "ends\\\""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, TheFileIsARegistryEditorFileOnlyItsOwnerCanRead) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeString("Version", "10.3");
        reg.writeInteger("CHARSET", 134);
        reg.writeBinary("DefFont", QByteArray("\x01\x02", 2));
    }
    const QByteArray text = ReadFile(registryFile());
    EXPECT_TRUE(text.startsWith("Windows Registry Editor Version 5.00\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Qir Paperwell Manager]\n"
                              "\"Version\"=\"10.3\"\n"
                              "\"CHARSET\"=dword:00000086\n"
                              "\"DefFont\"=hex:01,02\n"))
        << text.constData();
    const QFile::Permissions perms = QFileInfo(registryFile()).permissions();
    EXPECT_TRUE(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(RegistryTest, ReadsFilesWrittenByOtherRegistryEditors) {
    WriteFile(registryFile(), "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
                              "\r\n"
                              "; written by hand\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Qir Paperwell Manager]\r\n"
                              "@=\"default\"\r\n"
                              "\"Long\"=hex:01,02,03,\\\r\n"
                              "  04,05\r\n"
                              "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                              "\"Many\"=hex(7):41,00,00,00,00,00\r\n"
                              "\"Word\"=dword:FFFFFFFF\r\n");
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        EXPECT_EQ(reg.readString(""), QString("default"));
        EXPECT_EQ(reg.readBinary("Long"), QByteArray("\x01\x02\x03\x04\x05"));
        EXPECT_EQ(reg.readString("Path"), QString("%A%"));
        EXPECT_EQ(reg.dataType("Many"), RegDataType::Unknown);
        EXPECT_EQ(reg.readInteger("Word"), -1);
        reg.writeString("New", "x"); // saving keeps what this program does not interpret
    }
    EXPECT_TRUE(ReadFile(registryFile()).contains("\"Many\"=hex(7):41,00,00,00,00,00\n"));
}

TEST_F(RegistryTest, TwoConsolesKeepEachOthersChanges) {
    RegistryStore other(registryFile()); // a second program on the same file
    {
        Registry first;
        ASSERT_TRUE(first.openKey(Key, true));
        first.writeString("Gone", "old");
        first.writeString("Shared", "old");
    }
    Registry first;
    Registry second(other);
    ASSERT_TRUE(first.openKey(Key, true));
    ASSERT_TRUE(second.openKey(Key, true));
    first.writeString("First", "1");
    first.deleteValue("Gone");
    second.writeString("Second", "2");
    second.writeString("Shared", "second");
    EXPECT_TRUE(first.closeKey());
    EXPECT_TRUE(second.closeKey());

    Registry check;
    ASSERT_TRUE(check.openKeyReadOnly(Key));
    EXPECT_EQ(check.readString("First"), QString("1"));
    EXPECT_EQ(check.readString("Second"), QString("2"));
    EXPECT_EQ(check.readString("Shared"), QString("second"));
    EXPECT_FALSE(check.valueExists("Gone"));
}

TEST_F(RegistryTest, TwoProgramsWritingAtOnceLoseNothing) {
    const int count = 40;
    QProcess a, b;
    for (auto [process, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
        process->start(REG_WRITER_PATH, {registryFile(), prefix, QString::number(count)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();

    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly("Software\\Writers"));
    EXPECT_EQ(reg.valueNames().size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reg.readInteger(QString("A%1").arg(i)), i);
        EXPECT_EQ(reg.readInteger(QString("B%1").arg(i)), i);
    }
}

TEST_F(RegistryTest, ASaveThatCannotTakeTheLockChangesNothing) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeString("Name", "before");
    }
    const QByteArray before = ReadFile(registryFile());
    QLockFile held(registryFile() + ".lock");
    ASSERT_TRUE(held.lock());
    store().setLockTimeout(50);
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, true));
    reg.writeString("Name", "after");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(reg.closeKey());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("locked"), std::string::npos);
    store().setLockTimeout(10000);
    EXPECT_EQ(ReadFile(registryFile()), before);
}

struct DamagedCase {
    const char* label;
    QByteArray content;
};

class RegistryDamageTest : public RegistryTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(RegistryDamageTest, ADamagedFileIsSetAsideAndTheDefaultsApply) {
    const QByteArray damaged = GetParam().content;
    WriteFile(registryFile(), damaged);

    ::testing::internal::CaptureStderr();
    {
        Registry reg;
        EXPECT_FALSE(reg.openKey(Key, false));
        ASSERT_TRUE(reg.openKey(Key, true));
        EXPECT_FALSE(reg.valueExists("Version"));
        reg.writeString("Version", "10.3");
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(registryFile() + ".bad"), damaged);
    const size_t first = warnings.find(".bad");
    EXPECT_NE(first, std::string::npos) << warnings;
    EXPECT_EQ(warnings.find(".bad", first + 4), std::string::npos) << "more than one warning: " << warnings;
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_EQ(reg.readString("Version"), QString("10.3"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryDamageTest,
    ::testing::Values(
        DamagedCase{"NoHeader", "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n"},
        DamagedCase{"Binary", QByteArray("\x00\x01\x02garbage\xff", 11)},
        DamagedCase{"ValueBeforeKey", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n"},
        DamagedCase{"BadWord", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=dword:xyz\n"},
        DamagedCase{"BadByte", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,2g\n"},
        DamagedCase{"OpenQuote", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"b\n"},
        DamagedCase{"OpenBracket", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S\n"},
        DamagedCase{"Truncated", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n"},
        DamagedCase{"NotUtf8", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"\xc3\x28\"\n"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, AnEmptyFileIsAnEmptyRegistry) {
    WriteFile(registryFile(), "");
    Registry reg;
    EXPECT_FALSE(reg.openKey(Key, false));
    EXPECT_FALSE(QFile::exists(registryFile() + ".bad"));
}

} // namespace
