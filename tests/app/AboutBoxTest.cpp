/*
 * Tests of the about box and the helpers behind it. FormatMemoryMB turns a byte count into a
 * grouped mebibyte line, TotalPhysicalMemory reads a meminfo-style file, and TfrmAbout fills its
 * labels and lines from the product caption, the edition record, the code page and the
 * AboutSources functions. The AboutBoxTest fixture pins the locale, code page, caption and sources
 * in SetUp and puts each back in TearDown, so every box built in a test sees the same inputs. The
 * memory, skin and edition cases run as parameterised suites. The pixel checks grab the shown box
 * and measure colour, frame and contrast over each widget's rectangle.
 */
#include "app/ui/pas_about.h"
#include "common/DarkSkin.h"
#include "common/MsgRecorder.h"
#include "common/OpenerRecorder.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "runtime/Startup.h"
#include "support/ProductInfo.h"
#include "support/ui/QtTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QMap>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Binary units: 8 * GiB is 8,589,934,592 bytes, which FormatMemoryMB shows as 8192 mebibytes.
constexpr quint64 MiB = 1024ull * 1024;
constexpr quint64 GiB = 1024 * MiB;

// The memory line for a number of bytes in a locale.
struct MemoryCase {
    const char* name;
    quint64 bytes;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* expected;
};

class MemoryLineTest : public ::testing::TestWithParam<MemoryCase> {};

// Rounding goes up to whole mebibytes: MiB + 1 bytes gives 2 and a single byte gives 1. 2048 * GiB
// - 1 is one byte short of 2,097,152 MiB and still rounds up to it. Every expected line ends in a
// space after MB.
TEST_P(MemoryLineTest, MebibytesRoundedUpAndGrouped) {
    const MemoryCase& c = GetParam();
    EXPECT_EQ(FormatMemoryMB(c.bytes, QLocale(c.language, c.territory)), QString::fromUtf8(c.expected));
}

// The last argument names each instance after its case, so a failure reads as, for example,
// Sizes/MemoryLineTest.MebibytesRoundedUpAndGrouped/OneByteMore.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MemoryLineTest,
    ::testing::Values(MemoryCase{"EightGiB", 8 * GiB, QLocale::English, QLocale::UnitedStates, "8,192MB "},
                      MemoryCase{"EightGiBGerman", 8 * GiB, QLocale::German, QLocale::Germany, "8.192MB "},
                      MemoryCase{"ExactlyOneMiB", MiB, QLocale::English, QLocale::UnitedStates, "1MB "},
                      MemoryCase{"OneByteMore", MiB + 1, QLocale::English, QLocale::UnitedStates, "2MB "},
                      MemoryCase{"OneByte", 1, QLocale::English, QLocale::UnitedStates, "1MB "},
                      MemoryCase{"BelowAThousand", 512 * MiB, QLocale::English, QLocale::UnitedStates, "512MB "},
                      MemoryCase{"Millions", 2048 * GiB - 1, QLocale::English, QLocale::UnitedStates, "2,097,152MB "}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// OmitGroupSeparator is switched on in the locale passed in, yet the line must still read 8,192,
// so the grouping does not depend on that option.
TEST(MemoryLine, GroupsEvenWhenTheLocaleOmitsTheSeparator) {
    QLocale english(QLocale::English, QLocale::UnitedStates);
    english.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(FormatMemoryMB(8 * GiB, english), "8,192MB ");
}

class AboutBoxTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // Code page 437 is set before any box is built, because the maker line follows the code
        // page (see TheMakerLineFollowsTheCodePage).
        setEnv("QPW_OEM_CODEPAGE", "437");
        // The sources and the default locale are process-wide; they are copied here and written
        // back in TearDown so later tests find them unchanged.
        savedSources = AboutSources();
        savedLocale = QLocale();
        // A United States English default makes the memory line group with a comma, as in 8,192MB.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitEdition();
        // The language file points at a path in the test folder that no code here writes, so only
        // the strings a test sets itself translate anything.
        UserOptions().VclLanFile = path("none.ini");
        GeneralVar().Caption = "Qir Paperwell Manager2016 10.3";
        // Both sources are fixed lambdas, so the box shows the same system line and 8 GiB whatever
        // machine runs the test.
        AboutSources().System = [] { return QStringLiteral("Test OS 1.0, linux 6.1"); };
        AboutSources().TotalMemory = [] { return std::optional<quint64>(8 * GiB); };
    }
    void TearDown() override {
        // Undoes every SetUp change: the sources, the locale, the edition, the language strings
        // and file, and the caption.
        AboutSources() = savedSources;
        QLocale::setDefault(savedLocale);
        InitEdition();
        SetLanguageStrs({});
        UserOptions().VclLanFile.clear();
        GeneralVar() = TGeneralVar{};
        TestEnv::TearDown();
    }
    // Looks a child up by object name. A missing one is recorded as a failure carrying its name,
    // and the null pointer is returned.
    template <class T> static T* find(QWidget* box, const char* name) {
        T* w = box->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString text(QWidget* box, const char* edit) { return find<QLineEdit>(box, edit)->text(); }

    TAboutSources savedSources;
    QLocale savedLocale;
};

// Under the dark skin, each label must have text and, on the grabbed image of the box, a contrast
// above 120 within its own rectangle.
TEST_F(AboutBoxTest, UnderADarkSkinEveryLineCanBeRead) {
    // The skin scope lives until the end of the test, so it covers both painting and grabbing.
    const DarkSkinScope skin;
    TfrmAbout box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shown = box.grab().toImage();
    for (const char* name : {"productname", "lbl1", "lblSystem", "lblMemory", "lblCopyRight", "lblhomepage"}) {
        const QLabel* label = find<QLabel>(&box, name);
        ASSERT_FALSE(label->text().isEmpty()) << name;
        // mapTo turns the label's origin into box coordinates, the same space as the grabbed
        // image.
        const QRect area(label->mapTo(&box, QPoint(0, 0)), label->size());
        EXPECT_GT(StrongestContrast(shown, area), 120) << name;
    }
}

// The skins the box is seen in (the console always wears one): the built-in default and the dark one that ships
// with the console.
struct SkinCase {
    const char* name;
    std::function<void()> wear;
};

// Lets gtest print a SkinCase parameter by its name instead of its raw bytes.
void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class AboutSkinTest : public AboutBoxTest, public ::testing::WithParamInterface<SkinCase> {
protected:
    void SetUp() override {
        AboutBoxTest::SetUp();
        // The application stylesheet is saved before the skin is worn, because the dark case
        // replaces it and TearDown must put the previous one back.
        FPreviousSheet = qApp->styleSheet();
        // Longer than its box: the beginning is what must show.
        AboutSources().System = [] {
            return QStringLiteral("Debian GNU/Linux 12 (bookworm) on a machine with a long name, linux 6.1.0-28-amd64");
        };
        GetParam().wear();
    }
    void TearDown() override {
        qApp->setStyleSheet(FPreviousSheet);
        AboutBoxTest::TearDown();
    }

private:
    QString FPreviousSheet;
};

// The colour that most pixels of the area have.
QColor CommonestColour(const QImage& image, const QRect& area) {
    // Counts every pixel of the inclusive rectangle by colour. std::max_element over a QMap
    // compares the counts, since its iterators yield values, and key() returns the colour. On a
    // tie the first wins, which is the lowest QRgb.
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(std::max_element(counts.cbegin(), counts.cend()).key());
}

// The pixels on the area's top, bottom and left edges that differ from the colour: a frame where there should be
// none. (A line longer than its box runs into the right edge.)
int FramePixelsOtherThan(const QImage& image, const QRect& area, const QColor& colour) {
    int other = 0;
    // The top and bottom rows are counted across the full width. The left column skips its two
    // corners, which the rows already counted.
    for (int x = area.left(); x <= area.right(); ++x)
        other += (image.pixelColor(x, area.top()) != colour) + (image.pixelColor(x, area.bottom()) != colour);
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        other += image.pixelColor(area.left(), y) != colour;
    return other;
}

// The description lines read like the rest of the window: no frame, the window's own background, readable text.
TEST_P(AboutSkinTest, TheDescriptionLinesLookLikeTheWindow) {
    TfrmAbout box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shown = box.grab().toImage();
    for (const char* name : {"edtSystem", "edtMemory", "edtCopyRight"}) {
        const QLineEdit* line = find<QLineEdit>(&box, name);
        const QRect area(line->mapTo(&box, QPoint(0, 0)), line->size());
        // The window beside the line, in the margin left of the rows.
        const QColor window = shown.pixelColor(2, area.center().y());
        // Three conditions per line: its commonest colour is the window's, its top, bottom and
        // left edges carry no other colour, and its text contrast is above 120.
        EXPECT_EQ(CommonestColour(shown, area), window) << name;
        EXPECT_EQ(FramePixelsOtherThan(shown, area, window), 0) << name;
        EXPECT_GT(StrongestContrast(shown, area), 120) << name;
    }
}

// Opening the box or going through it with the keyboard leaves every line showing its beginning.
TEST_P(AboutSkinTest, EveryLineShowsItsBeginning) {
    TfrmAbout box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // Four rounds. The three lines are checked before each Tab, so the state after opening and
    // after each of the first three presses is covered. After the fourth press, focus must rest on
    // btnOk.
    for (int press = 0; press < 4; ++press) {
        for (const char* name : {"edtSystem", "edtMemory", "edtCopyRight"}) {
            const QLineEdit* line = find<QLineEdit>(&box, name);
            EXPECT_EQ(line->cursorPosition(), 0) << name << " after " << press << " Tab";
            EXPECT_FALSE(line->hasSelectedText()) << name << " after " << press << " Tab";
        }
        // The key goes to whichever widget has focus, so the test follows the box's own tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(box.focusWidget(), find<QPushButton>(&box, "btnOk"));
}

// The default case clears the skin by passing an empty name. The dark case loads the stylesheet
// file from the source tree straight onto the application.
INSTANTIATE_TEST_SUITE_P(Skins, AboutSkinTest,
                         ::testing::Values(SkinCase{"DefaultSkin", [] { SetSkin(QString()); }},
                                           SkinCase{"DarkSkin",
                                                    [] {
                                                        qApp->setStyleSheet(QString::fromUtf8(
                                                            ReadFile(QPW_SOURCE_DIR "/resources/Skins/Midnight.skn")));
                                                    }}),
                         [](const ::testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, DescribesTheProductAndTheComputer) {
    // Only the dialog caption is given a translation, and it becomes the window title; the other
    // texts come from the design, the caption and the SetUp sources.
    SetLanguageStrs({{"DlgAbout", "dlgabout", "About the console"}});
    TfrmAbout box;
    EXPECT_EQ(box.objectName(), "frmAbout");
    EXPECT_EQ(box.windowTitle(), "About the console");
    EXPECT_EQ(find<QLabel>(&box, "productname")->text(), "Qir Paperwell Manager2016 10.3");
    EXPECT_EQ(find<QLabel>(&box, "lbl1")->text(), "Organize all documents with ease and security!");
    EXPECT_EQ(text(&box, "edtSystem"), "Test OS 1.0, linux 6.1");
    EXPECT_EQ(find<QLineEdit>(&box, "edtSystem")->cursorPosition(), 0); // its beginning shows
    EXPECT_EQ(text(&box, "edtMemory"), "8,192MB ");
    // MakerLine(437) is the maker text expected for the code page set in SetUp.
    EXPECT_EQ(text(&box, "edtCopyRight"), MakerLine(437));
    EXPECT_FALSE(find<QLabel>(&box, "imgIcon")->pixmap().isNull());
    EXPECT_EQ(find<QLabel>(&box, "imgIcon")->size(), QSize(32, 32));
}

// With no language strings set, the design title About... stays.
TEST_F(AboutBoxTest, WithoutTheCaptionTextTheDesignCaptionStays) {
    TfrmAbout box;
    EXPECT_EQ(box.windowTitle(), "About...");
}

// The system source throws. The box then shows no message box, never calls the memory source, and
// leaves both lines empty, so the system line is read before the memory line and a failure stops
// the rest.
TEST_F(AboutBoxTest, AFailingSystemDescriptionLeavesTheRestEmptyWithoutAMessage) {
    MsgRecorder boxes;
    bool memoryAsked = false;
    AboutSources().System = []() -> QString { throw std::runtime_error("no system information"); };
    AboutSources().TotalMemory = [&memoryAsked] {
        memoryAsked = true;
        return std::optional<quint64>(8 * GiB);
    };
    TfrmAbout box;
    EXPECT_EQ(text(&box, "edtSystem"), "");
    EXPECT_EQ(text(&box, "edtMemory"), "");
    EXPECT_FALSE(memoryAsked);
    // What came before the failure is there.
    EXPECT_EQ(find<QLabel>(&box, "productname")->text(), "Qir Paperwell Manager2016 10.3");
    EXPECT_EQ(text(&box, "edtCopyRight"), MakerLine(437));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AboutBoxTest, UnknownMemoryLeavesItsLineEmpty) {
    AboutSources().TotalMemory = [] { return std::optional<quint64>(); };
    TfrmAbout box;
    EXPECT_EQ(text(&box, "edtMemory"), "");
    EXPECT_EQ(text(&box, "edtSystem"), "Test OS 1.0, linux 6.1");
}

TEST_F(AboutBoxTest, TheMakerLineFollowsTheCodePage) {
    // A character counts as Chinese when it lies in the CJK Unified Ideographs block, U+4E00 to
    // U+9FFF.
    auto hasChinese = [](const QString& s) {
        return std::any_of(s.cbegin(), s.cend(),
                           [](QChar ch) { return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF; });
    };
    // Each code page gets a fresh box after the environment changes. Only 936 is expected to give
    // a maker line with such characters, and no maker line may be empty.
    for (const char* codePage : {"437", "936", "950", "850"}) {
        SCOPED_TRACE(codePage);
        setEnv("QPW_OEM_CODEPAGE", codePage);
        TfrmAbout box;
        const QString maker = text(&box, "edtCopyRight");
        EXPECT_FALSE(maker.isEmpty());
        EXPECT_EQ(hasChinese(maker), QByteArray(codePage) == "936");
    }
}

// What an edition shows.
struct EditionCase {
    const char* name;
    qint32 id;
    bool showCopyRight;
    bool showHomePage;
    bool makerVisible;
    bool homePageVisible;
    const char* maker; // nullptr: the maker line of the code page
};

class AboutEditionTest : public AboutBoxTest, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(AboutEditionTest, ShowsWhatTheEditionAsks) {
    const EditionCase& c = GetParam();
    // The edition record is process-wide; InitEdition in TearDown resets what each case writes
    // into it.
    TSpecialEditionInfo& e = SpecialEditionInfo();
    e.ID = c.id;
    e.ShowCopyRight = c.showCopyRight;
    e.ShowHomePage = c.showHomePage;
    e.CopyRight = "Acme Archives Ltd.";
    TfrmAbout box;
    // The box is never shown, so isVisibleTo the box reflects only the box's own choice of which
    // rows to show.
    EXPECT_EQ(find<QLineEdit>(&box, "edtCopyRight")->isVisibleTo(&box), c.makerVisible);
    EXPECT_EQ(find<QLabel>(&box, "lblhomepage")->isVisibleTo(&box), c.homePageVisible);
    if (c.makerVisible) {
        EXPECT_EQ(text(&box, "edtCopyRight"), c.maker ? QString::fromUtf8(c.maker) : MakerLine(437));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, AboutEditionTest,
    // The standard edition ignores the flags: its record says no home page, and its maker line is the console's.
    ::testing::Values(EditionCase{"Standard", 0, false, true, true, false, nullptr},
                      EditionCase{"HomePageOnly", 7, false, true, false, true, nullptr},
                      EditionCase{"OwnMakerLine", 7, true, false, true, false, "Acme Archives Ltd."}),
    [](const ::testing::TestParamInfo<EditionCase>& info) { return std::string(info.param.name); });

// After one click on the label, the recorder must have exactly the edition's home page in its list
// of opened URLs.
TEST_F(AboutBoxTest, TheHomePageLabelOpensTheEditionsPage) {
    OpenerRecorder opener;
    TSpecialEditionInfo& e = SpecialEditionInfo();
    e.ID = 7;
    e.ShowHomePage = true;
    e.HomePage = "https://archives.example/home";
    TfrmAbout box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(find<QLabel>(&box, "lblhomepage"), Qt::LeftButton);
    EXPECT_EQ(opener.opened(), QList<QUrl>{QUrl("https://archives.example/home")});
}

// btnOk is the default button. Escape pressed in a line edit still closes the box, and an Ok click
// closes it with Accepted.
TEST_F(AboutBoxTest, EscapeAndOkClose) {
    TfrmAbout box;
    EXPECT_TRUE(find<QPushButton>(&box, "btnOk")->isDefault());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(find<QLineEdit>(&box, "edtSystem"), Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());

    box.show();
    QTest::mouseClick(find<QPushButton>(&box, "btnOk"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, TheModalBoxIsFreedWhenItCloses) {
    QPointer<TfrmAbout> seen;
    bool wasModal = false;
    // ShowAboutBox blocks in its modal loop, so this zero-delay timer runs inside that loop: it
    // finds the box through frmAbout(), checks that it is modal and visible, and accepts it.
    QTimer::singleShot(0, [&] {
        seen = frmAbout();
        wasModal = seen && seen->isModal() && seen->isVisible();
        if (seen)
            seen->accept();
    });
    ShowAboutBox(nullptr);
    // Once ShowAboutBox returns, the QPointer has gone null, so the box was deleted, and
    // frmAbout() no longer points at it either.
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(frmAbout().isNull());
}

// The machine's memory as the kernel reports it.
TEST_F(AboutBoxTest, ReadsTheTotalMemoryFromMeminfo) {
    // 8388608 kB times 1024 is 8,589,934,592 bytes, exactly 8 * GiB. The MemFree line before it is
    // passed over.
    WriteFile(path("meminfo"), "MemFree:         1024 kB\nMemTotal:        8388608 kB\nSwapTotal: 0 kB\n");
    EXPECT_EQ(TotalPhysicalMemory(path("meminfo")), std::optional<quint64>(8 * GiB));
    WriteFile(path("nototal"), "MemFree:         1024 kB\n");
    // A file without a MemTotal line and a path with no file both give nullopt.
    EXPECT_EQ(TotalPhysicalMemory(path("nototal")), std::nullopt);
    EXPECT_EQ(TotalPhysicalMemory(path("missing")), std::nullopt);
    // The kernel's own file, which says its size is 0.
    const std::optional<quint64> real = TotalPhysicalMemory("/proc/meminfo");
    ASSERT_TRUE(real.has_value());
    // The real reading only has to exceed 64 MiB.
    EXPECT_GT(*real, quint64(64) * 1024 * 1024);
}

} // namespace
