/*
 * Checks the theme record's start values from InitTheme, how LoadTheme fills it from a registry
 * key and an install directory, and what SaveTheme writes under the key's Theme subkey. Each test
 * starts from InitTheme. TearDown puts the selected skin name back to its default, so a name set
 * by one test cannot reach the next.
 */
#include "support/Theme.h"
#include "common/TestEnv.h"
#include "support/RegValues.h"

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

class ThemeTest : public TestEnv {
protected:
    void TearDown() override {
        SetSelectedSkinName(DefaultSkinName);
        TestEnv::TearDown();
    }
};

TEST_F(ThemeTest, StartValues) {
    TMyTheme t;
    InitTheme(t);
    EXPECT_EQ(t.ThemeName, "Office 2007 Silver");
    EXPECT_EQ(t.InterfaceColor, 16251383u);
    EXPECT_EQ(t.ClientColor, 16777215u);
    EXPECT_EQ(t.ExampleColor, 0u);
    EXPECT_EQ(t.WordColor, 0u);
}

TEST_F(ThemeTest, WithoutSettingsTheReadDefaultsApplyAndSavingWritesAllSeven) {
    TMyTheme t;
    InitTheme(t);
    // Loading replaces the start values. With nothing stored, the name comes back empty and the
    // colours take the read defaults. ThemeDir is the given directory with Skins appended.
    LoadTheme(t, Key, "/opt/qpw");
    EXPECT_EQ(t.ThemeName, "");
    EXPECT_EQ(t.InterfaceColor, 16774645u); // red F5, green F5, blue FF
    EXPECT_EQ(t.ExampleColor, 16777215u);
    EXPECT_EQ(t.ThemeDir, "/opt/qpw/Skins");

    // The name written is the selected skin's, not the empty name just loaded. Seven values are
    // written even though none were stored before.
    SaveTheme(t, Key);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\Theme"));
    EXPECT_EQ(reg.valueNames().size(), 7);
    EXPECT_EQ(reg.readString("ThemeName"), QString("Office 2007 Silver"));
    EXPECT_EQ(reg.readInteger("InterfaceColor"), 16774645);
}

TEST_F(ThemeTest, TheSelectedSkinIsSavedNotTheRecordsName) {
    TMyTheme t;
    InitTheme(t);
    SetSelectedSkinName("Midnight");
    SaveTheme(t, Key);
    TMyTheme next;
    InitTheme(next);
    LoadTheme(next, Key, "/opt/qpw");
    EXPECT_EQ(next.ThemeName, "Midnight");
}

TEST_F(ThemeTest, AColourStoredAsTextIsDeletedAndReadAsItsDefault) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key + "\\Theme", true));
        // A colour stored as a string instead of an integer should be deleted on load and read as
        // its default. The integer value beside it is read unchanged.
        reg.writeString("InterfaceColor", "red");
        reg.writeInteger("ClientColor", 0x00EEDDCC);
    }
    TMyTheme t;
    InitTheme(t);
    LoadTheme(t, Key, "/opt/qpw");
    EXPECT_EQ(t.InterfaceColor, 16774645u);
    EXPECT_EQ(t.ClientColor, 0x00EEDDCCu);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\Theme"));
    EXPECT_FALSE(reg.valueExists("InterfaceColor"));
}

} // namespace
