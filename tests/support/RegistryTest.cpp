/*
 * Checks the file-backed registry. Registry opens keys by path within a RegistryStore and reads
 * and writes typed values, and closing the key or leaving scope saves them to a registry-editor
 * file of the current user. Loads and saves go through a lock file beside the registry file, and a
 * save applies its own changes onto what is on disk, so several stores or processes on one file
 * keep each other's values. An unreadable file is set aside once as .bad, or the next free .bad.N,
 * with one warning on stderr, while a file cut short keeps what stands before the cut.
 */
#include "support/Registry.h"
#include "common/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <future>
#include <memory>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The manager's settings key below HKEY_CURRENT_USER, as its key line names it in the file.
const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");
// Every written file starts with this line followed by a blank line.
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";
// The start of a file whose key Key holds the value Kept.
const QByteArray KeptPart = Header + "[HKEY_CURRENT_USER\\Software\\Qir Paperwell Manager]\n\"Kept\"=\"yes\"\n";

// A key line "levels" key names deep from the root key.
QByteArray DeepKeyLine(int levels) {
    // The root key counts as the first level, so levels - 1 subkeys named a follow. For example,
    // DeepKeyLine(3) gives [HKEY_CURRENT_USER\a\a].
    QByteArray line = "[HKEY_CURRENT_USER";
    // Each level adds two bytes, and reserving avoids repeated growth for lines hundreds of
    // thousands of levels deep.
    line.reserve(2 * levels + 20);
    for (int i = 1; i < levels; ++i)
        line += "\\a";
    return line + "]\n";
}

// The path below the root key of the key of DeepKeyLine(levels).
QString DeepKeyPath(int levels) { return QStringList(levels - 1, QStringLiteral("a")).join(u'\\'); }

size_t Occurrences(const std::string& text, const std::string& part) {
    // Counts matches that do not overlap, because each search resumes after the previous match:
    // "aaaa" holds "aa" twice.
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// What the kernel reports of the files in a folder (inotify), so that a test learns that another thread has read a
// file when it has, without waiting a while for it to be likely.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : FFd(inotify_init1(IN_CLOEXEC)) {
        EXPECT_GE(FFd, 0);
        // IN_CLOSE_NOWRITE reports each file in the folder that is closed after being opened
        // without writing, which is how a read of the registry file shows up.
        EXPECT_GE(inotify_add_watch(FFd, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE), 0);
    }
    ~FolderWatch() { ::close(FFd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True once the file of that name in the folder has been closed after reading, false when it was not within a
    // minute.
    bool readAndClosed(const QString& name) {
        // Events for other files may arrive first, so polling continues until the named file
        // appears or the minute runs out.
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
            pollfd ready{FFd, POLLIN, 0};
            // poll waits at most the time that remains; a timeout or an error ends the wait with
            // false.
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
                return false;
            alignas(inotify_event) char events[4096];
            const ssize_t size = ::read(FFd, events, sizeof events);
            // One read can return several events of varying length. Each is the fixed header
            // followed by len name bytes, and len is zero for events on the watched folder itself.
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && QFile::decodeName(event->name) == name)
                    return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int FFd;
};

class RegistryTest : public TestEnv {
protected:
    // The store that a Registry built without an explicit store uses, so its lock timeout applies
    // to such a Registry.
    RegistryStore& store() { return RegistryStore::instance(); }
    // The copies of damaged files beside the registry file.
    QStringList setAsideCopies() const {
        // Sorted by name, so registry.reg.bad comes before its numbered followers.
        return QDir(QFileInfo(registryFile()).absolutePath()).entryList({"registry.reg.bad*"}, QDir::Files, QDir::Name);
    }
};

// Each kind of value keeps its kind, and an expand-string is stored without expanding %HOME%.
// Value names are listed in the order they were written.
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

// Key and value names match without regard to case, but the spelling first used is the one kept
// and listed. A second write under another case replaces the data, not the name.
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

// A relative path extends the open key, while a leading backslash starts again from the root.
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

// A failed open leaves no key open, so the write fails too and no file is created.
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

// A read-only key refuses writes and deletions and leaves the stored value unchanged.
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

// Deletion matches names without regard to case and returns false when there is nothing to delete.
// Deleting DBPool also removes its subkey 0.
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

// The text is carried as a value, as a value name, and as a key name with backslashes turned to
// slashes, since a backslash separates keys. A name may not hold a line break, so writing such a
// name must fail.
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
            // An empty text gives no key name, so the Empty row skips that step.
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

// The rows aim at the file syntax: quotes, backslashes, brackets and equals signs, line breaks,
// control characters, a leading semicolon, text that looks like hex data, and a backslash just
// before a closing quote.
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

// Integers are written as eight hex digits, so 134 becomes 00000086. Bytes are written as
// comma-separated hex, and only the owner may read or write the file.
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
    // Files from other editors may start with a byte-order mark and use CRLF line ends, comment
    // lines, @ for the default value, and hex lists continued with a backslash. hex(2) is read as
    // an expand-string, and dword:FFFFFFFF is read as -1.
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
    // The hex(7) value, which has no type here, is written back with the same data and an LF line
    // end.
    EXPECT_TRUE(ReadFile(registryFile()).contains("\"Many\"=hex(7):41,00,00,00,00,00\n"));
}

// Both consoles open the key before either one saves. Each save applies only its own changes, so
// the first's new value and deletion survive the second's save, and Shared takes the second's
// write.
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

// Two reg_writer processes each save 40 times into one key. The lock and the per-save merge must
// leave all 80 values.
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

// With the lock held elsewhere and a 50 ms timeout, the save gives up, reports on stderr and
// leaves the file untouched. The shared store's timeout is restored afterwards, because later
// tests use the same store.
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

// The damaged file counts as holding nothing, so opening without create fails. The file is set
// aside unchanged, one warning names the copy, and the save writes a new file holding only the new
// value.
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

// In every row Key holds no value, so after the file is set aside it must hold only the new
// Version.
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

// Any damage, also in the last line, leaves nothing of the file in use when it is not where a cut file ends.
TEST_F(RegistryTest, DamageBeforeTheLastLineLeavesTheDefaults) {
    // The bad dword is on the fifth line of the file, counting the header and its blank line, and
    // a sound value follows it, so this is damage and not a cut. The file is moved aside and no
    // file is left until something is saved.
    const QByteArray damaged = KeptPart + "\"Number\"=dword:xyz\n\"After\"=\"1\"\n";
    WriteFile(registryFile(), damaged);
    ::testing::internal::CaptureStderr();
    Registry reg;
    EXPECT_FALSE(reg.openKey(Key, false));
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(warnings, ".bad"), 1u) << warnings;
    EXPECT_NE(warnings.find("line 5"), std::string::npos) << warnings;
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), damaged);
    EXPECT_FALSE(QFile::exists(registryFile()));
}

// A file cut part way: what stands before the cut stays in use, and the file is kept as it was.
struct CutCase {
    const char* label;
    QByteArray content;
};

class RegistryCutTest : public RegistryTest, public ::testing::WithParamInterface<CutCase> {};

// The open succeeds without create because the part before the cut is used. The first save sets
// the cut file aside as .bad and writes a sound file.
TEST_P(RegistryCutTest, WhatStandsBeforeTheCutStaysInUse) {
    const QByteArray cut = GetParam().content;
    WriteFile(registryFile(), cut);

    ::testing::internal::CaptureStderr();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, false));
        EXPECT_EQ(reg.readString("Kept"), QString("yes"));
        // The cut line gives nothing, not even what looks whole in it.
        EXPECT_EQ(reg.valueNames(), QStringList{"Kept"});
        EXPECT_FALSE(reg.keyExists("\\Soft"));
        // A second reading in the same program finds the file sound again.
        Registry again;
        ASSERT_TRUE(again.openKeyReadOnly(Key));
        EXPECT_EQ(again.readString("Kept"), QString("yes"));
        reg.writeString("Version", "10.3");
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(Occurrences(warnings, ".bad"), 1u) << "not one warning: " << warnings;
    EXPECT_NE(warnings.find("cut short"), std::string::npos) << warnings;
    EXPECT_EQ(setAsideCopies(), QStringList{"registry.reg.bad"});
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), cut);
    // RegFile::read parses bytes without touching any store, and sound() shows the saved file has
    // no cut or damage left.
    EXPECT_TRUE(RegFile::read(ReadFile(registryFile())).sound());
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_EQ(reg.readString("Kept"), QString("yes"));
    EXPECT_EQ(reg.readString("Version"), QString("10.3"));
}

// Builds a UTF-16 file with its byte-order mark, for the cut cases in that encoding.
QByteArray Utf16le(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The cuts fall inside a dword, after a closing quote with no line end, inside a quoted string,
// within a key line, inside a continued byte list, after a continuation backslash, and inside a
// UTF-8 sequence. In UTF-16 they fall at a line without its end and at a single trailing byte,
// which is half a code unit.
INSTANTIATE_TEST_SUITE_P(Files, RegistryCutTest,
                         ::testing::Values(CutCase{"LastLineWithoutItsEnd", KeptPart + "\"Last\"=dword:0000"},
                                           CutCase{"WholeLookingLastLineWithoutItsEnd", KeptPart + "\"Last\"=\"abc\""},
                                           CutCase{"QuoteNotClosed", KeptPart + "\"Name\"=\"abc"},
                                           CutCase{"QuoteNotClosedAtTheLineEnd", KeptPart + "\"Name\"=\"abc\n"},
                                           CutCase{"KeyLineCut", KeptPart + "\n[HKEY_CURRENT_USER\\Soft"},
                                           CutCase{"ByteListCut", KeptPart + "\"Bytes\"=hex:01,02,\\\n  03,0"},
                                           CutCase{"ByteListContinuedPastTheEnd",
                                                   KeptPart + "\"Bytes\"=hex:01,02,\\\n"},
                                           CutCase{"CharacterCut", KeptPart + "\"Name\"=\"\xe5\xa5"},
                                           CutCase{"Utf16LastLineWithoutItsEnd", Utf16le(KeptPart + "\"Last\"=\"x")},
                                           CutCase{"Utf16CharacterCut", Utf16le(KeptPart + "\"Last\"=\"xy") + "\x41"}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.label); });

// Keys far deeper than any real use: the file is damage, and reading and saving it take neither the stack nor
// the memory that its depth would.
struct DepthCase {
    const char* label;
    int levels;
};

class RegistryDepthTest : public RegistryTest, public ::testing::WithParamInterface<DepthCase> {};

// A key line deeper than MaxKeyDepth makes the whole file damage, including the key after it, so
// neither \a nor \After exists afterwards. The warning states the limit as "more than"
// MaxKeyDepth.
TEST_P(RegistryDepthTest, AKeyDeeperThanTheLimitIsDamage) {
    const QByteArray damaged =
        KeptPart + "\n" + DeepKeyLine(GetParam().levels) + "\"Name\"=\"deep\"\n\n[HKEY_CURRENT_USER\\After]\n";
    WriteFile(registryFile(), damaged);

    ::testing::internal::CaptureStderr();
    {
        Registry reg;
        EXPECT_FALSE(reg.openKey(Key, false));
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeString("Version", "10.3");
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(Occurrences(warnings, ".bad"), 1u) << "not one warning: " << warnings.substr(0, 2000);
    EXPECT_NE(warnings.find(QString("more than %1").arg(MaxKeyDepth).toStdString()), std::string::npos)
        << warnings.substr(0, 2000);
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), damaged);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_EQ(reg.valueNames(), QStringList{"Version"});
    EXPECT_FALSE(reg.keyExists("\\a"));
    EXPECT_FALSE(reg.keyExists("\\After"));
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryDepthTest,
                         ::testing::Values(DepthCase{"OneLevelTooDeep", int(MaxKeyDepth) + 1},
                                           DepthCase{"TenThousandLevels", 10000},
                                           DepthCase{"FiftyThousandLevels", 50000},
                                           DepthCase{"ThreeHundredThousandLevels", 300000}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.label); });

// Exactly MaxKeyDepth levels is accepted. The file reads and saves with no warning and nothing set
// aside. Creating a key one or a thousand levels deeper fails, and the Registry can still open an
// absolute path afterwards.
TEST_F(RegistryTest, TheDeepestKeyThatTheFileMayHoldIsReadAndSaved) {
    const int levels = int(MaxKeyDepth);
    WriteFile(registryFile(), Header + DeepKeyLine(levels) + "\"Name\"=\"deep\"\n");
    ::testing::internal::CaptureStderr();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(DeepKeyPath(levels), false));
        EXPECT_EQ(reg.readString("Name"), QString("deep"));
        reg.writeString("Other", "x");
        // No key deeper than the file may hold is made.
        EXPECT_FALSE(reg.openKey("\\" + DeepKeyPath(levels + 1), true));
        EXPECT_FALSE(reg.openKey("\\" + DeepKeyPath(levels + 1000), true));
        ASSERT_TRUE(reg.openKey("\\" + Key, true));
        reg.writeString("Version", "10.3");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(setAsideCopies().isEmpty());
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(DeepKeyPath(levels)));
    EXPECT_EQ(reg.valueNames(), QStringList({"Name", "Other"}));
    EXPECT_TRUE(reg.keyNames().isEmpty());
    ASSERT_TRUE(reg.openKeyReadOnly("\\" + Key));
    EXPECT_EQ(reg.readString("Version"), QString("10.3"));
}

TEST_F(RegistryTest, AKeyWithManyValuesKeepsTheirOrderAndTheirFirstSpelling) {
    const int count = 100000;
    QByteArray text = Header + "[HKEY_CURRENT_USER\\Software\\Qir Paperwell Manager]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"" + QByteArray::number(i) + "\"\n";
    // VALUE7 repeats Value7 under another case, so its data replaces the earlier data while the
    // first spelling and position stay.
    text += "\"VALUE7\"=\"again\"\n\"Last\"=dword:00000001\n";
    WriteFile(registryFile(), text);
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, false));
        const QStringList names = reg.valueNames();
        ASSERT_EQ(names.size(), count + 1);
        EXPECT_EQ(names[0], "Value0");
        EXPECT_EQ(names[7], "Value7");
        EXPECT_EQ(names[count - 1], QString("Value%1").arg(count - 1));
        EXPECT_EQ(names[count], "Last");
        EXPECT_EQ(reg.readString("value7"), QString("again"));
        EXPECT_EQ(reg.readString("VALUE12345"), QString("12345"));
        EXPECT_EQ(reg.readInteger("last"), 1);
        EXPECT_FALSE(reg.valueExists(QString("Value%1").arg(count)));
        // A deleted value written again is new: it goes to the end under the new spelling. An
        // overwritten value keeps its place, so index 5 now holds Value6 and the count is
        // unchanged.
        EXPECT_TRUE(reg.deleteValue("value5"));
        EXPECT_TRUE(reg.writeString("VALUE5", "back")); // a new value, at the end
        EXPECT_TRUE(reg.writeString("value6", "six"));  // the same value, in its place
    }
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    const QStringList names = reg.valueNames();
    ASSERT_EQ(names.size(), count + 1);
    EXPECT_EQ(names[5], "Value6");
    EXPECT_EQ(names.last(), "VALUE5");
    EXPECT_EQ(reg.readString("Value5"), QString("back"));
    EXPECT_EQ(reg.readString("Value6"), QString("six"));
    EXPECT_EQ(reg.readString("Value7"), QString("again"));
}

TEST_F(RegistryTest, ManySubkeysAreListedByNameWhateverTheirOrderInTheFile) {
    const int count = 50000;
    QByteArray text = Header;
    // Even numbers get KEY and odd numbers get key, and six digits make text order match number
    // order. The file lists them in descending order.
    for (int i = count - 1; i >= 0; --i)
        text += "[HKEY_CURRENT_USER\\Software\\Many\\" + QByteArray(i % 2 ? "key" : "KEY") +
                QByteArray::number(i).rightJustified(6, '0') + "]\n";
    WriteFile(registryFile(), text);
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Many", false));
    const QStringList names = reg.keyNames();
    ASSERT_EQ(names.size(), count);
    // Listed in ascending order without regard to case: KEY000000 comes before key000001, where a
    // case-sensitive order would put every KEY first.
    EXPECT_EQ(names[0], "KEY000000");
    EXPECT_EQ(names[1], "key000001");
    EXPECT_EQ(names[count - 1], QString("key%1").arg(count - 1, 6, 10, QChar('0')));
    EXPECT_TRUE(reg.keyExists("Key000123"));
    EXPECT_TRUE(reg.deleteKey("key000000"));
    EXPECT_TRUE(reg.deleteKey("KEY000002"));
    reg.closeKey();
    ASSERT_TRUE(reg.openKey("Software\\Many", false));
    const QStringList left = reg.keyNames();
    ASSERT_EQ(left.size(), count - 2);
    EXPECT_EQ(left.mid(0, 3), QStringList({"key000001", "key000003", "KEY000004"}));
    EXPECT_FALSE(reg.keyExists("Key000002"));
}

// A key that holds values gets its own line, and so does an empty key that was created, but a
// parent that holds only subkeys, such as Software here, gets none. Each key's block ends with a
// blank line.
TEST_F(RegistryTest, AKeyThatHoldsOnlySubkeysNeedsNoLineOfItsOwn) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey("Software\\Empty", true));
        ASSERT_TRUE(reg.openKey("\\Software\\Parent\\Child", true));
        reg.writeInteger("Number", 1);
    }
    const QByteArray text = ReadFile(registryFile());
    EXPECT_EQ(text, Header + "[HKEY_CURRENT_USER\\Software\\Empty]\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Parent\\Child]\n\"Number\"=dword:00000001\n\n");
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey("Software", false));
        EXPECT_EQ(reg.keyNames(), QStringList({"Empty", "Parent"}));
        // Removing the only subkey must not make Parent disappear along with it.
        ASSERT_TRUE(reg.deleteKey("Parent\\Child"));
    }
    // A key whose last subkey goes keeps a line of its own.
    Registry reg;
    ASSERT_TRUE(reg.openKey("Software\\Parent", false));
    EXPECT_TRUE(reg.keyNames().isEmpty());
}

// A damaged file is never set aside in place of an earlier copy.
TEST_F(RegistryTest, AnEarlierCopyOfADamagedFileIsKept) {
    // An existing .bad is never replaced. Each new damage takes the next free number, .bad.1 and
    // then .bad.2, and the warning names the copy it made.
    WriteFile(registryFile() + ".bad", "the first damaged file");
    const QByteArray damaged = Header + "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:xyz\n\"b\"=\"c\"\n";
    for (const QString& copy : {registryFile() + ".bad.1", registryFile() + ".bad.2"}) {
        WriteFile(registryFile(), damaged);
        ::testing::internal::CaptureStderr();
        {
            Registry reg;
            EXPECT_FALSE(reg.openKey(Key, false));
        }
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        // A space follows the name in the warning, so .bad.1 cannot match inside a longer name.
        EXPECT_NE(warnings.find(copy.toStdString() + " "), std::string::npos) << warnings;
        EXPECT_EQ(ReadFile(copy), damaged);
    }
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), "the first damaged file");
    EXPECT_EQ(setAsideCopies(), QStringList({"registry.reg.bad", "registry.reg.bad.1", "registry.reg.bad.2"}));
}

// Two programs find the file damaged at once; the first sets it aside and saves a sound file before the second takes
// the lock. The second must take the sound file as it is.
TEST_F(RegistryTest, AFileThatAnotherProgramHasSetAsideMeanwhileIsLeftAlone) {
    const QByteArray damaged = Header + "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:xyz\n\"b\"=\"c\"\n";
    const QByteArray repaired = KeptPart;
    WriteFile(registryFile(), damaged);
    RegistryStore second(registryFile());
    // Plays the first program by hand, holding the lock before the second store starts to load.
    auto firstsLock = std::make_unique<QLockFile>(registryFile() + ".lock");
    ASSERT_TRUE(firstsLock->lock());

    ::testing::internal::CaptureStderr();
    FolderWatch folder(QFileInfo(registryFile()).absolutePath());
    // The load runs on another thread, so this thread can act as the first program while the
    // second waits for the lock.
    std::future<RegNode> secondsLoad = std::async(std::launch::async, [&] { return second.load(); });
    // The second program has read the damaged file. From there it goes on only under the lock, which the first holds
    // until the sound file is in place: it waits for the lock, whether it has got to it yet or not.
    EXPECT_TRUE(folder.readAndClosed("registry.reg"));
    // The rename succeeds only if the second store has not already moved the file itself.
    const bool setAside = QFile::rename(registryFile(), registryFile() + ".bad");
    WriteFile(registryFile(), repaired);
    firstsLock.reset();
    // Once it holds the lock, the second load must take the sound file without a warning and
    // without setting anything aside again.
    const RegNode tree = secondsLoad.get();
    const std::string warnings = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(setAside) << "the second program took the file away";
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), damaged);
    EXPECT_EQ(ReadFile(registryFile()), repaired);
    EXPECT_EQ(setAsideCopies(), QStringList{"registry.reg.bad"});
    // load returns the whole tree from the root key, which is searched here by the names on the
    // path.
    const RegNode* key = tree.find({"HKEY_CURRENT_USER", "Software", "Qir Paperwell Manager"});
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->value("Kept"), nullptr);
    EXPECT_EQ(key->value("Kept")->text, "yes");
}

// Four reg_writer processes start at once on one large damaged file. Together they must set it
// aside exactly once with one warning between them, and all 20 values written afterwards must
// survive.
TEST_F(RegistryTest, ProgramsStartingTogetherOnADamagedFileSetItAsideOnce) {
    // Long enough that the programs read it at the same time.
    QByteArray damaged = Header;
    // 20000 filler keys ahead of the damage make parsing take long enough for the processes' loads
    // to overlap.
    for (int i = 0; i < 20000; ++i)
        damaged += "[HKEY_CURRENT_USER\\Software\\Filler\\" + QByteArray::number(i) + "]\n\"Value\"=\"x\"\n";
    damaged += "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:xyz\n\"b\"=\"c\"\n";
    WriteFile(registryFile(), damaged);
    const int count = 5;
    const QStringList prefixes = {"A", "B", "C", "D"};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& prefix : prefixes) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(REG_WRITER_PATH, {registryFile(), prefix, QString::number(count)});
    }
    std::string warnings;
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60000));
        const QByteArray err = writer->readAllStandardError();
        EXPECT_EQ(writer->exitCode(), 0) << err.constData();
        warnings += err.toStdString();
    }

    EXPECT_EQ(Occurrences(warnings, ".bad"), 1u) << "not one warning: " << warnings;
    EXPECT_EQ(setAsideCopies(), QStringList{"registry.reg.bad"});
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), damaged);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly("Software\\Writers"));
    EXPECT_EQ(reg.valueNames().size(), prefixes.size() * count);
    for (const QString& prefix : prefixes)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(reg.readInteger(prefix + QString::number(i)), i) << qPrintable(prefix) << i;
}

// An empty file is an empty registry, not damage: no key is found and nothing is set aside.
TEST_F(RegistryTest, AnEmptyFileIsAnEmptyRegistry) {
    WriteFile(registryFile(), "");
    Registry reg;
    EXPECT_FALSE(reg.openKey(Key, false));
    EXPECT_FALSE(QFile::exists(registryFile() + ".bad"));
}

} // namespace
