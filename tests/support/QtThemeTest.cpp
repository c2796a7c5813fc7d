#include "support/ui/QtTheme.h"
#include "common/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

namespace {

class QtThemeTest : public TestEnv {
protected:
    void TearDown() override {
        SetSkin(DefaultSkinName);
        TestEnv::TearDown();
    }
};

TEST_F(QtThemeTest, TheDefaultSkinIsBuiltIn) {
    ASSERT_FALSE(SkinNames().isEmpty());
    EXPECT_EQ(SkinNames().first(), "Office 2007 Silver");
    EXPECT_GE(SkinNames().size(), 2);
    SetSkin("");
    EXPECT_EQ(SelectedSkinName(), "Office 2007 Silver");
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

TEST_F(QtThemeTest, SkinFilesJoinTheMenuAndCanBeSelected) {
    WriteFile(path("Skins/Plain.skn"), "QPushButton { color: #123456; }");
    WriteFile(path("Skins/.Hidden.skn"), "QPushButton { color: red; }");
    WriteFile(path("Skins/notes.txt"), "not a skin");
    QMenu menu;
    LoadSkins(path("Skins"), "*.skn", &menu);
    EXPECT_TRUE(SkinNames().contains("Plain"));
    EXPECT_FALSE(SkinNames().contains(".Hidden"));
    EXPECT_FALSE(SkinNames().contains("notes"));
    QStringList entries;
    for (QAction* a : menu.actions())
        entries.append(a->text());
    EXPECT_EQ(entries, SkinNames());

    // Choosing the menu entry selects the skin and checks it.
    for (QAction* a : menu.actions())
        if (a->text() == "Plain")
            a->trigger();
    EXPECT_EQ(SelectedSkinName(), "Plain");
    EXPECT_EQ(qApp->styleSheet(), "QPushButton { color: #123456; }");
    for (QAction* a : menu.actions())
        EXPECT_EQ(a->isChecked(), a->text() == "Plain") << qPrintable(a->text());

    const QString before = qApp->styleSheet();
    SetSkin("No Such Skin");
    EXPECT_EQ(SelectedSkinName(), "Plain");
    EXPECT_EQ(qApp->styleSheet(), before);
}

TEST_F(QtThemeTest, AMissingSkinFolderAddsNothing) {
    const QStringList before = SkinNames();
    LoadSkins(path("nowhere"), "*.skn", nullptr);
    EXPECT_EQ(SkinNames(), before);
}

TEST_F(QtThemeTest, ThemeColoursReachTheWindows) {
    TMyTheme theme;
    InitTheme(theme);
    theme.InterfaceColor = 16774645; // 00FFF5F5: red F5, green F5, blue FF
    theme.ClientColor = 0x00102030;
    QWidget window;
    QTreeWidget tree(&window);
    ApplyThemeColor(&window, theme);
    ApplyClientColor(&tree, theme);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xF5, 0xF5, 0xFF));
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(QColorToWinColor(QColor(0xF5, 0xF5, 0xFF)), 16774645u);
}

TEST(QtFont, FontsConvertBothWays) {
    TFontInfo info;
    SetDefaultFont(info, "DejaVu Sans", 11, true, true, 0x0000FF);
    const QFont font = ToQFont(info);
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    const TFontInfo back = FromQFont(font, info.Color);
    EXPECT_EQ(back.FaceName, info.FaceName);
    EXPECT_EQ(back.pointSize(), 11);
    EXPECT_EQ(back.Weight, 700);
    EXPECT_EQ(back.Color, 0x0000FF);
}

} // namespace
