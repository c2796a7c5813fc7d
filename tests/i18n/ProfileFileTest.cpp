/*
 * Checks ProfileFile, which reads and writes INI files. Sections and keys are looked up without
 * regard to ASCII case, and values are trimmed unless quoted. Integers are read from their leading
 * digits. Keys are listed in file order, once for each name that differs only in case. Each test
 * writes a file with WriteFile under the TestEnv folder and opens it by path. A missing file loads
 * as empty, and every read gives its default. After save(), a fresh ProfileFile reads the changes
 * back from disk.
 */
#include "i18n/ProfileFile.h"
#include "common/TestEnv.h"

#include <QStringEncoder>

namespace {

using ProfileFileTest = TestEnv;

TEST_F(ProfileFileTest, ReadsLikeTheProfileFunctions) {
    // The comment line is skipped, blanks around keys and values are trimmed, and the quotes
    // around a value are taken off.
    WriteFile(path("a.ini"), "; a comment\n"
                             "[Info]\n"
                             "  Language =  English  \n"
                             "CodePage=437abc\n"
                             "Quoted=\" padded \"\n"
                             "[language]\n"
                             "Zeta=1\n"
                             "Alpha=2\n"
                             "zeta=3\n"
                             "Mid=4\n");
    const ProfileFile f(path("a.ini"));
    ASSERT_TRUE(f.isLoaded());
    // Section names keep the spelling from the file.
    EXPECT_EQ(f.sections(), QStringList({"Info", "language"}));
    // "INFO" finds [Info] and "language" finds Language, so case is ignored for both the section
    // and the key.
    EXPECT_EQ(f.readString("INFO", "language", "x"), "English");
    // "437abc" reads as 437, because only the leading digits count.
    EXPECT_EQ(f.readInteger("info", "CodePage", 1), 437);
    // The quotes go, and the blanks inside them stay.
    EXPECT_EQ(f.readString("Info", "Quoted", "x"), " padded ");
    EXPECT_EQ(f.readString("Info", "Missing", "def"), "def");
    EXPECT_EQ(f.keys("Language"), QStringList({"Zeta", "Alpha", "Mid"})); // file order; the first of two wins
    EXPECT_EQ(f.readString("Language", "ZETA", ""), "1");
    EXPECT_TRUE(f.hasKey("language", "mid"));
    // A key is never found in a section the file lacks.
    EXPECT_FALSE(f.hasKey("Nothing", "mid"));
}

// Keys that differ only in the case of any letter, ASCII or not, are listed once, under the spelling that comes
// first in the file; each spelling still reads its own value.
TEST_F(ProfileFileTest, KeysListEachNameOnceUnderItsFirstSpelling) {
    // Holds three spellings of Ärger, two of Zeta and of Mid, and Straße next to STRASSE.
    WriteFile(path("d.ini"), QString::fromUtf16(u"[S]\nZeta=1\nÄrger=2\nzeta=3\närger=4\nMid=5\nÄRGER=6\nmID=7\n"
                                                u"Straße=8\nSTRASSE=9\n")
                                 .toUtf8());
    const ProfileFile f(path("d.ini"));
    EXPECT_EQ(f.keys("s"),
              QStringList({"Zeta", QString::fromUtf16(u"Ärger"), "Mid", QString::fromUtf16(u"Straße"), "STRASSE"}));
    // "zeta" reads 1, the value of the first spelling Zeta, even though zeta=3 is also in the
    // file.
    EXPECT_EQ(f.readString("S", "zeta", ""), "1");
    EXPECT_EQ(f.readString("S", QString::fromUtf16(u"Ärger"), ""), "2");
    // Ärger and ärger read different lines, 2 and 4.
    EXPECT_EQ(f.readString("S", QString::fromUtf16(u"ärger"), ""), "4");
    EXPECT_EQ(f.readString("S", "MID", ""), "5");
}

TEST_F(ProfileFileTest, IntegersAreTheirLeadingDigits) {
    WriteFile(path("n.ini"), "[S]\nA=936\nB=-12x\nC=abc\nD=\nE= +7 \n");
    const ProfileFile f(path("n.ini"));
    EXPECT_EQ(f.readInteger("S", "A", 0), 936);
    // The sign is kept, and reading stops at x, giving -12.
    EXPECT_EQ(f.readInteger("S", "B", 0), -12);
    // With no leading digit at all, and with an empty value below, the default is returned.
    EXPECT_EQ(f.readInteger("S", "C", 5), 5);
    EXPECT_EQ(f.readInteger("S", "D", 5), 5);
    // The blanks are trimmed first, and the plus sign is accepted, giving 7.
    EXPECT_EQ(f.readInteger("S", "E", 0), 7);
    EXPECT_EQ(f.readInteger("S", "Missing", 9), 9);
}

// label names the test instance, and bytes is the whole file as written.
struct EncodingCase {
    const char* label;
    QByteArray bytes;
};

class ProfileEncodingTest : public ProfileFileTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ProfileEncodingTest, ReadsTheText) {
    // The test expects the code-page case to be read as code page 936.
    setEnv("QPW_OEM_CODEPAGE", "936");
    WriteFile(path("e.ini"), GetParam().bytes);
    const ProfileFile f(path("e.ini"));
    ASSERT_TRUE(f.isLoaded());
    // Every encoding must give the same text.
    EXPECT_EQ(f.readString("Info", "Language", ""), QString::fromUtf16(u"简体中文"));
}

QByteArray utf16le(const QString& s) {
    // The byte-order mark is added by hand in front of the encoded text.
    QStringEncoder enc(QStringConverter::Utf16LE);
    return "\xff\xfe" + QByteArray(enc.encode(s));
}

// The BOM cases also use CRLF line ends, and each instance is named after its label.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ProfileEncodingTest,
    ::testing::Values(EncodingCase{"Utf8", QString::fromUtf16(u"[Info]\nLanguage=简体中文\n").toUtf8()},
                      EncodingCase{"Utf8Bom",
                                   "\xef\xbb\xbf" + QString::fromUtf16(u"[Info]\r\nLanguage=简体中文\r\n").toUtf8()},
                      EncodingCase{"Utf16LeBom", utf16le(QString::fromUtf16(u"[Info]\r\nLanguage=简体中文\r\n"))},
                      EncodingCase{"AnsiCodePage", QByteArray("[Info]\nLanguage=\xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4\n")}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.label); });

TEST_F(ProfileFileTest, AMissingFileReadsAsEmpty) {
    const ProfileFile f(path("none.ini"));
    // A missing file is not an error: it reads as empty.
    EXPECT_FALSE(f.isLoaded());
    EXPECT_TRUE(f.sections().isEmpty());
    EXPECT_EQ(f.readString("Info", "Language", "def"), "def");
}

TEST_F(ProfileFileTest, WritesAndKeepsOrder) {
    WriteFile(path("w.ini"), "[Info]\nA=1\n");
    {
        ProfileFile f(path("w.ini"));
        // "info" and "a" update the existing A line instead of adding a second key.
        f.writeString("info", "a", "one");
        f.writeString("Info", "B", QString::fromUtf16(u"二"));
        // A section that is missing is made when written to.
        f.writeString("Form", "x.Caption", "  blanks kept  ");
        ASSERT_TRUE(f.save());
    }
    // Opened again from disk, so the checks see what save() wrote.
    const ProfileFile f(path("w.ini"));
    // B comes after A in the order it was written.
    EXPECT_EQ(f.keys("Info"), QStringList({"A", "B"}));
    EXPECT_EQ(f.readString("Info", "A", ""), "one");
    EXPECT_EQ(f.readString("Info", "B", ""), QString::fromUtf16(u"二"));
    // Blanks around a value are kept: the value is written between quotes.
    EXPECT_EQ(f.readString("Form", "x.Caption", ""), "  blanks kept  ");
}

} // namespace
