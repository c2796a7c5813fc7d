/*
 * Checks how the product name, window title, settings key and help pages follow the OEM code page
 * and the special-edition record. It also checks how that code page comes from the
 * QPW_OEM_CODEPAGE override or the locale variables, and how CheckVersionInRegistry reports and
 * updates the stored version. The name, locale and version cases are googletest value-parameter
 * tables, and each row's label becomes the test name.
 */
#include "support/ProductInfo.h"
#include "common/TestEnv.h"
#include "support/Registry.h"

namespace {

class ProductInfoTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // Resetting before each test as well as after it means every test starts from the standard
        // edition, even when an earlier test stopped part way through its changes to
        // SpecialEditionInfo().
        InitEdition();
    }
    void TearDown() override {
        InitEdition();
        TestEnv::TearDown();
    }
};

// One row of the name table: the code page set through the override, the program index given to
// GetProductName, whether only the English name is wanted, and the exact name expected.
struct NameCase {
    const char* label;
    const char* codePage;
    int program;
    bool englishOnly;
    QString expected;
};

class ProductNameTest : public ProductInfoTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ProductNameTest, FollowsTheOemCodePage) {
    // The override decides the language here, so the result does not depend on the locale of the
    // machine running the test.
    setEnv("QPW_OEM_CODEPAGE", GetParam().codePage);
    EXPECT_EQ(GetProductName(GetParam().program, GetParam().englishOnly), GetParam().expected);
}

// Program indexes 0 to 2 give three names. Code pages 437 and 850 give the English ones, while 936
// and 950 each give their own spelling. englishOnly forces English under any code page, and an
// index outside 0 to 2, such as 3 or -1, gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Names, ProductNameTest,
    ::testing::Values(NameCase{"Single437", "437", 0, false, "Qir Paperwell"},
                      NameCase{"Network850", "850", 1, false, "Qir Paperwell for Network"},
                      NameCase{"Manager437", "437", 2, false, "Qir Paperwell Manager"},
                      NameCase{"Single936", "936", 0, false, QString::fromUtf16(u"奇尔文档管家")},
                      NameCase{"Network936", "936", 1, false, QString::fromUtf16(u"奇尔文档管家网络版")},
                      NameCase{"Manager936", "936", 2, false, QString::fromUtf16(u"奇尔文档管家管理器")},
                      NameCase{"Single950", "950", 0, false, QString::fromUtf16(u"奇爾文件管家")},
                      NameCase{"Network950", "950", 1, false, QString::fromUtf16(u"奇爾文件管家網路版")},
                      NameCase{"Manager950", "950", 2, false, QString::fromUtf16(u"奇爾文件管家管理器")},
                      NameCase{"EnglishOnly936", "936", 0, true, "Qir Paperwell"},
                      NameCase{"EnglishOnly950", "950", 2, true, "Qir Paperwell Manager"},
                      NameCase{"UnknownProgram", "437", 3, false, ""},
                      NameCase{"NegativeProgram", "936", -1, false, ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// While ID is 0 (the standard edition), SoftwareName is ignored. Once ID is non-zero, the
// edition's name replaces the name of every program index, even 9, and even with englishOnly set.
// Clearing the name again brings back the normal names.
TEST_F(ProductInfoTest, AnEditionsOwnNameReplacesEveryProductName) {
    SpecialEditionInfo().SoftwareName = "Acme Archive"; // ignored in the standard edition
    EXPECT_EQ(GetProductName(2, false), "Qir Paperwell Manager");
    SpecialEditionInfo().ID = 7;
    for (int program : {0, 1, 2, 9})
        EXPECT_EQ(GetProductName(program, true), "Acme Archive") << program;
    SpecialEditionInfo().SoftwareName.clear();
    EXPECT_EQ(GetProductName(1, true), "Qir Paperwell for Network");
}

// The title is the application name (program 2) with the year 2016 appended directly, then a space
// and 10.3. The same joining applies to the name under code page 936.
TEST_F(ProductInfoTest, TitleTextJoinsNameYearAndVersion) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(GetAppName(), "Qir Paperwell Manager");
    EXPECT_EQ(GetTitleText(), "Qir Paperwell Manager2016 10.3");
    setEnv("QPW_OEM_CODEPAGE", "936");
    EXPECT_EQ(GetTitleText(), QString::fromUtf16(u"奇尔文档管家管理器2016 10.3"));
}

TEST_F(ProductInfoTest, TheSettingsKeyIsTheSameInEveryLanguage) {
    for (const char* cp : {"437", "936", "950"}) {
        setEnv("QPW_OEM_CODEPAGE", cp);
        EXPECT_EQ(AppRegKey(), "Software\\Qir Paperwell Manager");
    }
    EXPECT_EQ(GetAppRegKey("Qir Paperwell"), "Software\\Qir Paperwell");
}

// Values for LC_ALL, LC_CTYPE and LANG, where a null pointer means the variable is unset, and the
// code page that GetOEMCodePage must return.
struct LocaleCase {
    const char* label;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    int expected;
};

class OemCodePageTest : public ProductInfoTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(OemCodePageTest, ComesFromTheCharacterTypeLocale) {
    // The override is removed first, because it wins over every locale variable.
    unsetEnv("QPW_OEM_CODEPAGE");
    const LocaleCase& c = GetParam();
    // Every variable is either set or removed, so the locale of the machine running the test
    // reaches no case.
    for (auto [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}}) {
        if (value)
            setEnv(name, value);
        else
            unsetEnv(name);
    }
    EXPECT_EQ(GetOEMCodePage(), c.expected);
}

// The first set variable in the order LC_ALL, LC_CTYPE, LANG decides, as the LcAllWins and
// CtypeBeforeLang rows show. zh_CN and zh_SG give 936 and zh_TW and zh_HK give 950, whatever the
// encoding suffix. Any other locale, or none at all, gives 437.
INSTANTIATE_TEST_SUITE_P(Locales, OemCodePageTest,
                         ::testing::Values(LocaleCase{"Mainland", nullptr, nullptr, "zh_CN.UTF-8", 936},
                                           LocaleCase{"Singapore", nullptr, "zh_SG.GBK", nullptr, 936},
                                           LocaleCase{"Taiwan", "zh_TW.UTF-8", nullptr, nullptr, 950},
                                           LocaleCase{"HongKong", nullptr, nullptr, "zh_HK", 950},
                                           LocaleCase{"English", nullptr, nullptr, "en_US.UTF-8", 437},
                                           LocaleCase{"German", nullptr, nullptr, "de_DE.UTF-8", 437},
                                           LocaleCase{"Nothing", nullptr, nullptr, nullptr, 437},
                                           LocaleCase{"LcAllWins", "en_GB.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8", 437},
                                           LocaleCase{"CtypeBeforeLang", nullptr, "zh_TW.Big5", "zh_CN.UTF-8", 950}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             return std::string(info.param.label);
                         });

// An override is used as given, even a value such as 850 that no locale maps to.
TEST_F(ProductInfoTest, TheOverrideWinsOverTheLocale) {
    setEnv("LC_ALL", "zh_CN.UTF-8");
    setEnv("QPW_OEM_CODEPAGE", "850");
    EXPECT_EQ(GetOEMCodePage(), 850);
}

// The "Version" value before the check, and what the check must find and leave.
struct VersionCase {
    const char* label;
    std::optional<QString> storedText;
    // Writes Version as the integer 10 instead of text, which is a value of the wrong kind for the
    // check.
    bool storedAsInteger;
    bool runFirstTime;
    bool runNewVerFirstTime;
    // The string Version must hold after the check, where nullopt means no string value is
    // present.
    std::optional<QString> after;
};

class VersionCheckTest : public ProductInfoTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, BringsAnExistingVersionUpToDate) {
    const VersionCase& c = GetParam();
    {
        Registry reg;
        // The write happens in its own scope, so this Registry saves before the check reads the
        // file.
        ASSERT_TRUE(reg.openKey(AppRegKey(), true));
        if (c.storedText)
            reg.writeString("Version", *c.storedText);
        if (c.storedAsInteger)
            reg.writeInteger("Version", 10);
    }
    // A byte snapshot of the file, used below to prove that a check with nothing to update does
    // not rewrite it.
    const QByteArray before = ReadFile(registryFile());
    const TVersionCheck found = CheckVersionInRegistry();
    EXPECT_EQ(found.RunFirstTime, c.runFirstTime);
    EXPECT_EQ(found.RunNewVerFirstTime, c.runNewVerFirstTime);

    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(AppRegKey()));
    EXPECT_EQ(reg.readString("Version"), c.after);
    // Only updating an existing version writes. A first run and a current version must leave the
    // file byte for byte as it was.
    if (!c.runNewVerFirstTime || c.runFirstTime) {
        EXPECT_EQ(ReadFile(registryFile()), before) << "nothing may be written";
    }
}

// Blanks around the stored text are ignored when comparing, so " 10.3 " counts as current and
// stays as written. An older, empty or integer value reports a new version and is replaced by
// 10.3. An absent value reports a first run and is not created.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheckTest,
    ::testing::Values(VersionCase{"Absent", std::nullopt, false, true, true, std::nullopt},
                      VersionCase{"Current", QString("10.3"), false, false, false, QString("10.3")},
                      VersionCase{"CurrentWithBlanks", QString(" 10.3 "), false, false, false, QString(" 10.3 ")},
                      VersionCase{"Older", QString("10.2"), false, false, true, QString("10.3")},
                      VersionCase{"Empty", QString(""), false, false, true, QString("10.3")},
                      VersionCase{"NotText", std::nullopt, true, false, true, QString("10.3")}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.label); });

// Pins the standard-edition record that InitEdition restores, which the other tests rely on when
// they treat ID 0 as the standard edition.
TEST_F(ProductInfoTest, TheStandardEditionsRecord) {
    const TSpecialEditionInfo& e = SpecialEditionInfo();
    EXPECT_EQ(e.ID, 0);
    EXPECT_TRUE(e.SoftwareName.isEmpty());
    EXPECT_EQ(e.AppIcon, 1);
    EXPECT_EQ(e.LogoIcon, 2);
    EXPECT_EQ(e.FloatWinIco, 3);
    EXPECT_FALSE(e.ShowCopyRight);
    EXPECT_FALSE(e.ShowHomePage);
    EXPECT_TRUE(e.ShowHelpMenu);
    EXPECT_EQ(e.HelpFileName, "Help.chm");
    EXPECT_EQ(e.ManagerHelpFileName, "pHelp.chm");
    EXPECT_TRUE(e.EnableAttachmentFolderSupport);
}

// In the standard edition, help is the HTML guide. With an empty language, GetHelpFileNames takes
// the language from the code page: 936 gives zh_CN then en, and 950 gives en alone. GuidePageNames
// puts the asked language first, then zh_CN and en, each only once. A special edition uses its own
// help file, home page and FAQ address, and uses the English guide again once HelpFileName is
// empty.
TEST_F(ProductInfoTest, HelpFileAndWebPagesFollowTheEdition) {
    setEnv("QPW_OEM_CODEPAGE", "936");
    EXPECT_EQ(GetHelpFileNames(""), QStringList({"Guide/zh_CN/index.html", "Guide/en/index.html"}));
    EXPECT_EQ(GuidePageNames("faq.html", "zh_CN"), QStringList({"Guide/zh_CN/faq.html", "Guide/en/faq.html"}));
    EXPECT_EQ(GuidePageNames("faq.html", "en"), QStringList({"Guide/en/faq.html", "Guide/zh_CN/faq.html"}));
    EXPECT_EQ(GuidePageNames("a.html", "de"),
              QStringList({"Guide/de/a.html", "Guide/zh_CN/a.html", "Guide/en/a.html"}));
    setEnv("QPW_OEM_CODEPAGE", "950");
    EXPECT_EQ(GetHelpFileNames(""), QStringList({"Guide/en/index.html"}));
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(GetHelpFileNames("en"), QStringList({"Guide/en/index.html"}));
    EXPECT_EQ(GetHelpFileNames("zh_CN"), QStringList({"Guide/zh_CN/index.html", "Guide/en/index.html"}));

    TSpecialEditionInfo& e = SpecialEditionInfo();
    e.ID = 3;
    e.ManagerHelpFileName = "acme.chm";
    e.HomePage = "https://acme.example/";
    e.FAQUrl = "https://acme.example/faq";
    EXPECT_EQ(GetHelpFileNames("zh_CN"), QStringList({"acme.chm"}));
    EXPECT_EQ(GetHomePageUrl(), "https://acme.example/");
    EXPECT_EQ(GetFAQUrl(), "https://acme.example/faq");
    e.HelpFileName.clear();
    EXPECT_EQ(GetHelpFileNames(""), QStringList({"Guide/en/index.html"}));
}

} // namespace
