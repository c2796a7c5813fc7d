/*
 * Checks the Qt theming layer: the built-in and file-based skin list and its menu, and how the
 * selected skin becomes the application style sheet. It also checks how DecodeSkinEscapes rewrites
 * hex escapes so that Qt reads the sheet the same, and how Windows-style colour and font records
 * map to Qt palettes and fonts. The selected skin is application-wide state, so the fixture
 * selects the default skin again after every test.
 */
#include "support/ui/QtTheme.h"
#include "common/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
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

// The built-in list is never empty and starts with the default skin. An empty name selects that
// default and installs a non-empty style sheet.
TEST_F(QtThemeTest, TheDefaultSkinIsBuiltIn) {
    ASSERT_FALSE(SkinNames().isEmpty());
    EXPECT_EQ(SkinNames().first(), "Office 2007 Silver");
    EXPECT_GE(SkinNames().size(), 2);
    SetSkin("");
    EXPECT_EQ(SelectedSkinName(), "Office 2007 Silver");
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// Only files matching the pattern become skins, named by the file name without its extension, and
// hidden files are skipped. The menu holds one entry per skin in list order. Triggering an entry
// selects that skin and checks only its entry, and an unknown name leaves both the selection and
// the sheet unchanged.
TEST_F(QtThemeTest, SkinFilesJoinTheMenuAndCanBeSelected) {
    // The whole file content becomes the style sheet, as the check after selecting it shows.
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

// The text that a style sheet gives a label named "lbl", as Qt reads the sheet.
QString labelTextUnder(const QString& styleSheet) {
    // The sheet is set before the label exists, and ensurePolished applies it at once, since the
    // label would otherwise take the sheet only when shown.
    qApp->setStyleSheet(styleSheet);
    QLabel label(QStringLiteral("unstyled"));
    label.setObjectName(QStringLiteral("lbl"));
    label.ensurePolished();
    return label.text();
}

TEST_F(QtThemeTest, EscapesInASkinFileReachTheWindows) {
    // Both the selector and the property text use hex escapes. The label shows ABC only if the
    // loaded sheet still matches the name lbl after decoding and yields those letters.
    WriteFile(path("Skins/Escaped.skn"), R"(QLabel#\6c\62l { qproperty-text: "\41\0042\43"; })");
    // A null menu is accepted: the skins are added to the list without menu entries.
    LoadSkins(path("Skins"), "*.skn", nullptr);
    SetSkin("Escaped");
    QLabel label;
    label.setObjectName(QStringLiteral("lbl"));
    label.ensurePolished();
    EXPECT_EQ(label.text(), "ABC");
}

// Decoded in one pass, a sheet reads exactly as Qt reads it with its escapes, also where a backslash stands next to
// an escape, an escape stands for a backslash, or an escape has too many digits or too large a value.
class SkinEscapeTest : public QtThemeTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(SkinEscapeTest, DecodedSheetsReadAsTheirText) {
    // Qt's own reading of the sheet as written is the reference, so the expected characters are
    // never spelled out by hand.
    const QString sheet = QStringLiteral("QLabel#lbl { qproperty-text: %1; }").arg(GetParam().second);
    const QString asWritten = labelTextUnder(sheet);
    // A sheet that Qt did not apply would leave the placeholder text on both sides and make the
    // comparison below meaningless.
    ASSERT_NE(asWritten, "unstyled") << qPrintable(sheet);
    EXPECT_EQ(labelTextUnder(DecodeSkinEscapes(sheet)), asWritten) << qPrintable(DecodeSkinEscapes(sheet));
}

// The rows mix plain escapes, escapes longer than six digits or above 16 bits, escaped and literal
// backslashes next to escapes, a quote escape, and escapes inside an unquoted name.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SkinEscapeTest,
    ::testing::Values(std::pair{"Letters", R"("\41\62 c\000044")"}, std::pair{"SevenDigits", R"("\00004142")"},
                      std::pair{"AboveSixteenBits", R"("\FFFFFFF")"}, std::pair{"EscapedBackslash", R"("\5c x")"},
                      std::pair{"EscapedBackslashBeforeLetter", R"("\00005cz")"},
                      std::pair{"EscapedBackslashes", R"("\5c\5c end")"},
                      std::pair{"BackslashBeforeEscape", R"("\\41")"},
                      std::pair{"BackslashBeforeLargeValue", R"("\\000046FFFFF")"},
                      std::pair{"OtherEscapeAndEscapedBackslash", R"("\q\5c 41")"},
                      std::pair{"QuoteEscape", R"("a\"b\41")"}, std::pair{"NameWithEscapedBackslashes", R"(a\5c\5c b)"},
                      std::pair{"NameEndingInOne", R"(a\00005c)"}, std::pair{"NoEscapes", R"("plain text")"}),
    [](const auto& info) { return std::string(info.param.first); });

// A folder that does not exist is no error and leaves the skin list as it was.
TEST_F(QtThemeTest, AMissingSkinFolderAddsNothing) {
    const QStringList before = SkinNames();
    LoadSkins(path("nowhere"), "*.skn", nullptr);
    EXPECT_EQ(SkinNames(), before);
}

// Theme colours are Windows-style integers with red in the low byte: 0x00102030 becomes red 0x30,
// green 0x20, blue 0x10 for the tree's Base. QColorToWinColor turns the window colour back into
// the same integer.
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

// A panel stands on the client colour where its texts stay readable on it; where they are written light (a dark
// skin's), it keeps the skin's background.
TEST_F(QtThemeTest, APanelTakesTheClientColourWhereItsTextsShowOnIt) {
    TMyTheme theme;
    InitTheme(theme);
    theme.ClientColor = 0x00C0FFFF; // pale yellow
    // Dark text (0x20 grey) reads on pale yellow, so the panel is filled with it. Light text of
    // the kind a dark skin uses does not, so the panel keeps its own Window colour and no fill.
    // The Base role, which text-entry widgets paint with, takes the client colour in both cases.
    for (const auto& [text, filled] : {std::pair{QColor(0x20, 0x20, 0x20), true}, {QColor(0xD5, 0xDA, 0xE1), false}}) {
        SCOPED_TRACE(text.name().toStdString());
        QGroupBox panel;
        QPalette p = panel.palette();
        p.setColor(QPalette::WindowText, text);
        panel.setPalette(p);
        ApplyClientColor(&panel, theme);
        EXPECT_EQ(panel.autoFillBackground(), filled);
        EXPECT_EQ(panel.palette().color(QPalette::Window) == QColor(0xFF, 0xFF, 0xC0), filled);
        EXPECT_EQ(panel.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    }
}

// Round trip between TFontInfo and QFont. Bold comes back as weight 700, and the colour, which
// QFont does not carry, is passed back in separately.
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
