/*
 * Tests ReloadLanguage, which switches the console to a language given by its index in
 * LanguageLists(). It records the choice in UserOptions, retranslates the given window from the
 * .ini file and reloads the dialog texts from the .dlg file. SetUp writes an English and a Zh pair
 * and scans the folder once, so index 0 is English and index 1 is Zh.
 */
#include "app/ui/AppLanguage.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "runtime/Startup.h"

#include <QAction>
#include <QMainWindow>

namespace {

class AppLanguageTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
        WriteFile(path("Language/English.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=English\nCodePage=437\n"
                                                "[mainform]\nmOptions.Caption=&Options...\n");
        WriteFile(path("Language/English.dlg"), "[Language]\nDlgError=Error\n");
        WriteFile(path("Language/Zh.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=Zh\nCodePage=936\n"
                                           "[mainform]\nmOptions.Caption=Xuanxiang\n");
        WriteFile(path("Language/Zh.dlg"), "[Info]\nlanguage=Zh\n[Language]\nDlgError=Cuowu\n");
        AppDirInfo().LanguageDir = path("Language");
        UserOptions() = TUserOptions{};
        UserOptions().AutoSetLanguage = true;
        ListLanguages(AppLanguageTag, path("Language"));
    }
    void TearDown() override {
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
};

TEST_F(AppLanguageTest, SwitchingTheLanguageUpdatesTheOptionsTheMainWindowAndTheTexts) {
    QMainWindow main;
    main.setObjectName("mainform");
    auto* options = new QAction("Options", &main);
    options->setObjectName("mOptions");
    ASSERT_EQ(LanguageLists().LanguageNames, QStringList({"English", "Zh"}));

    // Index 1 is Zh: automatic selection is turned off, both file paths are stored, mOptions takes
    // its [mainform] caption, and the language name is kept upper-case as ZH.
    ReloadLanguage(&main, 1);
    EXPECT_FALSE(UserOptions().AutoSetLanguage);
    EXPECT_EQ(UserOptions().DlgLanFile, path("Language/Zh.dlg"));
    EXPECT_EQ(UserOptions().VclLanFile, path("Language/Zh.ini"));
    EXPECT_EQ(options->text(), "Xuanxiang");
    EXPECT_EQ(LanCaptions().DlgError, "Cuowu");
    EXPECT_EQ(CurLanguageInfo().Language, "ZH");

    ReloadLanguage(&main, 0);
    EXPECT_EQ(options->text(), "&Options...");
    EXPECT_EQ(LanCaptions().DlgError, "Error");
}

// Indexes past either end leave the options untouched, and no window is needed for that.
TEST_F(AppLanguageTest, AnIndexOutsideTheMenuChangesNothing) {
    ReloadLanguage(nullptr, 5);
    ReloadLanguage(nullptr, -1);
    EXPECT_TRUE(UserOptions().AutoSetLanguage);
    EXPECT_TRUE(UserOptions().DlgLanFile.isEmpty());
}

} // namespace
