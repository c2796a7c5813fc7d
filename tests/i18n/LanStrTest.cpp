/*
 * Checks the lookup and decoding of language-table texts. Entries are loaded with UseTestTexts and
 * keys match in any letter case. A found value is decoded: #cr# becomes CR LF, outer # delimiters
 * are dropped and %AppName% becomes the product name. The fixture fixes the OEM code page at 437,
 * which the built-in captions depend on, and empties the table after each test.
 */
#include "i18n/LanStr.h"
#include "common/TestEnv.h"

namespace {

class LanStrTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
    }
    void TearDown() override {
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
    static void load(const QList<std::pair<QString, QString>>& entries) { UseTestTexts(entries); }
};

struct DecodeCase {
    const char* label;
    const char* stored;
    QString expected;
};

class LookupDecodeTest : public LanStrTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(LookupDecodeTest, DecodesTheStoredText) {
    load({{"Key", GetParam().stored}});
    // The key is stored as "Key" and asked for as "key". The third argument is the default, left
    // unused because the key is present.
    EXPECT_EQ(LookupLanStr("key", "Prod", "unused"), GetParam().expected);
}

// An outer pair of # is removed and the spaces inside it kept; "#" or "##" alone gives an empty
// text; a # inside the text stays; %s and %d are left for the caller to fill.
INSTANTIATE_TEST_SUITE_P(
    Values, LookupDecodeTest,
    ::testing::Values(DecodeCase{"LineBreakOnly", "#cr#", "\r\n"}, DecodeCase{"LineBreakAnyCase", "a#CR#b", "a\r\nb"},
                      DecodeCase{"Delimited", "# word #", " word "}, DecodeCase{"TwoHashes", "##", ""},
                      DecodeCase{"OneHash", "#", ""}, DecodeCase{"InnerHashStays", "a#b", "a#b"},
                      DecodeCase{"ProductName", "%AppName% and %APPNAME%", "Prod and Prod"},
                      DecodeCase{"Placeholders", "Login %s: %d", "Login %s: %d"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.label); });

TEST_F(LanStrTest, KeysMatchInAnyCaseAndTheFirstEntryWins) {
    load({{"DlgWarning", "first"}, {"DLGWARNING", "second"}});
    EXPECT_EQ(GetLanStr("Dlgwarning"), "first");
}

TEST_F(LanStrTest, AMissingKeyGivesItsDefaultUndecodedButWithTheProductName) {
    load({});
    // A default is not decoded for #cr#, but %AppName% in it is still replaced.
    EXPECT_EQ(GetLanStr("Nothing", "a#cr#b %AppName%"), "a#cr#b Qir Paperwell Manager");
    // An empty product name makes %AppName% in the default disappear.
    EXPECT_EQ(LookupLanStr("Nothing", "", "%AppName%!"), "!");
}

TEST_F(LanStrTest, CaptionsAndFolderNamesFollowTheTable) {
    load({{"DlgError", "Fault"}, {"SysFolderName0", "Library"}, {"SysFolderName20", "#Recycle Bin#"}});
    EXPECT_EQ(LanCaptions().DlgError, "Fault");
    EXPECT_EQ(LanCaptions().DlgInfo, "Information");
    EXPECT_EQ(LanCaptions().DlgQuery, "Confirm");
    EXPECT_EQ(LanCaptions().DlgTip, "Tip");
    EXPECT_EQ(SysFolderName(0), "Library");
    // With no entry, index 1 gives a single space while index 21 gives an empty string.
    EXPECT_EQ(SysFolderName(1), " ");
    EXPECT_EQ(SysFolderName(20), "Recycle Bin");
    EXPECT_EQ(SysFolderName(21), "");

    // Under code page 936 the built-in captions are the Chinese ones.
    setEnv("QPW_OEM_CODEPAGE", "936");
    load({});
    EXPECT_EQ(LanCaptions().DlgQuery, QString::fromUtf16(u"确认"));
    EXPECT_EQ(LanCaptions().DlgAbout, QString::fromUtf16(u"关于"));
}

TEST_F(LanStrTest, WindowTextsGetTheConsolesName) {
    // DecodeLanText fills %appname% with the console's own product name, in any letter case.
    EXPECT_EQ(DecodeLanText("#About %appname%#cr#"), "About Qir Paperwell Manager\r\n");
}

} // namespace
