/*
 * Tests how print settings are read from and written to the registry and pushed to printers. A
 * FakePrinterLayer replaces the installed printer layer through SetPrinterLayer, and TearDown puts
 * the previous one back. LoadPrintSettings reads a key into a TPrintSettings. Its third argument
 * decides whether the stored printer is selected and the paper applied to it. SavePrintSettings
 * writes margins and scales from the settings but takes paper and orientation from the selected
 * printer. Further fixtures cover saving at exit, the File menu's printer commands with their
 * dialogs answered through hooks, the mapping between paper codes and Qt page sizes, and the real
 * Qt layer.
 */
#include "app/ui/PrinterCommands.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "support/PrinterFunc.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"
#include "support/ui/QtPrinterLayer.h"

#include <QPrinterInfo>

namespace {

// Registry key that most tests load from and save to.
const QString Key = QStringLiteral("Software\\Printing Test\\Printer");

// Printers that the test sets up: each with its paper settings and whether it can be reached.
struct FakePrinter {
    QString name;
    TPrinterDeviceMode mode;
    bool usable = true;
};

// In-memory printer layer whose state the tests set and inspect directly. current is -1 while
// nothing is selected. modesApplied counts successful setDeviceMode calls, so a test can tell
// whether loading pushed paper to a printer.
class FakePrinterLayer : public TPrinterLayer {
public:
    QList<FakePrinter> printers;
    int defaultIndex = 0;
    int current = -1;
    int modesApplied = 0;

    QStringList printerNames() const override {
        QStringList names;
        for (const FakePrinter& p : printers)
            names.append(p.name);
        return names;
    }
    // -1 with no printers, so selecting the default then fails the range check.
    int defaultPrinterIndex() const override { return printers.isEmpty() ? -1 : defaultIndex; }
    int currentIndex() const override { return current; }
    // -1 stands for the default: with three printers and defaultIndex 1, selectPrinter(-1) selects
    // 1. An index out of range leaves current unchanged and returns false.
    bool selectPrinter(int index) override {
        if (index == -1)
            index = defaultPrinterIndex();
        if (index < 0 || index >= printers.size())
            return false;
        current = index;
        return true;
    }
    // Usable needs both a selection and a reachable printer.
    bool isUsable() const override { return current >= 0 && printers[current].usable; }
    std::optional<TPrinterDeviceMode> deviceMode() const override {
        if (!isUsable())
            return std::nullopt;
        return printers[current].mode;
    }
    bool setDeviceMode(const TPrinterDeviceMode& mode) override {
        if (!isUsable())
            return false;
        // Only the selected printer's mode changes.
        printers[current].mode = mode;
        ++modesApplied;
        return true;
    }
};

class PrinterSettingsTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        auto layer = std::make_unique<FakePrinterLayer>();
        fake = layer.get();
        // SetPrinterLayer hands back the layer it replaces, kept to restore in TearDown; fake
        // stays a non-owning pointer into the installed layer.
        previousLayer = SetPrinterLayer(std::move(layer));
        // The print settings are global, so they are reset on both sides of each test.
        PrintSettings() = TPrintSettings{};
    }
    void TearDown() override {
        SetPrinterLayer(std::move(previousLayer));
        PrintSettings() = TPrintSettings{};
        TestEnv::TearDown();
    }

    // Three printers; the second is the system's default.
    void addPrinters() {
        for (const char* name : {"Laser", "Office", "Plotter"})
            fake->printers.append({QString::fromLatin1(name), TPrinterDeviceMode{}, true});
        fake->defaultIndex = 1;
    }
    void removeLayer() {
        SetPrinterLayer(nullptr);
        // The layer that was dropped is destroyed here, so fake is cleared rather than left
        // pointing at it.
        fake = nullptr;
    }
    static void store(const QString& key, const std::function<void(Registry&)>& write) {
        Registry reg;
        // On failure the ASSERT returns only from store, without calling write.
        ASSERT_TRUE(reg.openKey(key, true));
        write(reg);
    }
    // Empty when the key or the value is missing.
    static std::optional<qint32> storedInt(const QString& key, const QString& name) {
        Registry reg;
        if (!reg.openKeyReadOnly(key))
            return std::nullopt;
        return reg.readInteger(name);
    }
    static QStringList storedNames(const QString& key) {
        Registry reg;
        // "(no key)" tells a missing key apart from a key with no values, which gives an empty
        // list.
        return reg.openKeyReadOnly(key) ? reg.valueNames() : QStringList{QStringLiteral("(no key)")};
    }

    FakePrinterLayer* fake = nullptr;
    std::unique_ptr<TPrinterLayer> previousLayer;
};

TEST_F(PrinterSettingsTest, WithoutPrintersTheStoredValuesLoadAndNothingIsSaved) {
    removeLayer();
    store(Key, [](Registry& reg) {
        reg.writeInteger("printer", 2);
        reg.writeInteger("LeftMargin", 1000);
        reg.writeInteger("PrintDirectly", 0);
        reg.writeInteger("papersize", 1);
    });
    TPrintSettings s;
    // Without a printer layer the stored values still load, but PrinterIndex stays -1 although 2
    // was stored. Unstored fields keep their defaults: zoom 100, top margin 1800, orientation 0.
    LoadPrintSettings(Key, s, true);
    EXPECT_EQ(s.PrinterIndex, -1);
    EXPECT_EQ(s.LeftMargin, 1000);
    EXPECT_FALSE(s.PrintDirectly);
    EXPECT_EQ(s.PaperSize, 1);
    EXPECT_EQ(s.ZoomScale, 100);
    EXPECT_EQ(s.TopMargin, 1800);
    EXPECT_EQ(s.Orientation, 0);

    const QString other = QStringLiteral("Software\\Printing Test\\Other");
    s.ZoomScale = 150;
    SavePrintSettings(other, s);
    // Without printers, saving does not even create the key, and applying fails.
    EXPECT_EQ(storedNames(other), QStringList{"(no key)"});
    EXPECT_FALSE(ApplyPrintSettings(s));
}

TEST_F(PrinterSettingsTest, AnEmptyKeyGivesTheDefaultsAndIsCreated) {
    addPrinters();
    TPrintSettings s;
    s.LeftMargin = 1;
    s.PrintDirectly = false;
    // Loading overwrites every field, so the values set just above are gone, and an absent key is
    // created.
    LoadPrintSettings(Key, s, true);
    EXPECT_EQ(s, TPrintSettings{});
    Registry reg;
    EXPECT_TRUE(reg.openKeyReadOnly(Key));
}

TEST_F(PrinterSettingsTest, ValuesOfAnotherKindAreDeletedAndReadAsDefaults) {
    store(Key, [](Registry& reg) {
        reg.writeString("printer", "2");
        reg.writeString("LeftMargin", "10");
        reg.writeBinary("PrintDirectly", QByteArray("\x00", 1));
        reg.writeInteger("TopMargin", 700);
    });
    TPrintSettings s;
    // Values written as strings or binary where integers are expected are deleted and read as
    // defaults: left margin 2500 and PrintDirectly true. Only TopMargin survives.
    LoadPrintSettings(Key, s, false);
    EXPECT_EQ(s.PrinterIndex, -1);
    EXPECT_EQ(s.LeftMargin, 2500);
    EXPECT_TRUE(s.PrintDirectly);
    EXPECT_EQ(s.TopMargin, 700);
    EXPECT_EQ(storedNames(Key), QStringList{"TopMargin"});
}

// Which printer the stored index selects.
struct SelectCase {
    const char* name;
    std::optional<qint32> stored;
    int unusablePrinter; // -1: all can be reached
    // expectedIndex is the loaded PrinterIndex; expectedCurrent is the fake's selection
    // afterwards.
    qint32 expectedIndex;
    int expectedCurrent;
};

class PrinterSelectionTest : public PrinterSettingsTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(PrinterSelectionTest, SelectsTheStoredPrinterOrTheDefault) {
    const SelectCase& c = GetParam();
    addPrinters();
    // Makes one printer unreachable, so the stored index pointing at it must be refused.
    if (c.unusablePrinter >= 0)
        fake->printers[c.unusablePrinter].usable = false;
    if (c.stored)
        store(Key, [&](Registry& reg) { reg.writeInteger("printer", *c.stored); });
    TPrintSettings s;
    LoadPrintSettings(Key, s, true);
    EXPECT_EQ(s.PrinterIndex, c.expectedIndex);
    EXPECT_EQ(fake->current, c.expectedCurrent);
    // The paper goes to the printer that ended up selected.
    EXPECT_EQ(fake->modesApplied, 1);
}

// With three printers and 1 as default: an absent, negative, too large or unreachable stored index
// gives PrinterIndex -1 and selects printer 1. For example, 3 is past the last index, 2. Indexes 0
// and 2 are taken as stored. Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Stored, PrinterSelectionTest,
                         ::testing::Values(SelectCase{"Absent", std::nullopt, -1, -1, 1},
                                           SelectCase{"Negative", -5, -1, -1, 1}, SelectCase{"InTheList", 2, -1, 2, 2},
                                           SelectCase{"First", 0, -1, 0, 0}, SelectCase{"BeyondTheList", 3, -1, -1, 1},
                                           SelectCase{"FarBeyond", 7, -1, -1, 1},
                                           SelectCase{"Unreachable", 2, 2, -1, 1}),
                         [](const ::testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

TEST_F(PrinterSettingsTest, WithoutSelectionTheDefaultPrinterIsTaken) {
    addPrinters();
    store(Key, [](Registry& reg) {
        reg.writeInteger("printer", 2);
        reg.writeInteger("Orientation", 2);
    });
    TPrintSettings s;
    // With false, the stored printer 2 is ignored and the default 1 is selected and recorded.
    // Orientation is still read, but no mode is applied.
    LoadPrintSettings(Key, s, false);
    EXPECT_EQ(s.PrinterIndex, 1);
    EXPECT_EQ(fake->current, 1);
    EXPECT_EQ(s.Orientation, 2);
    EXPECT_EQ(fake->modesApplied, 0);
}

// What loading gives the selected printer.
struct ApplyCase {
    const char* name;
    // Stored values to write; printerHasSource becomes the fifth field of the printer's mode.
    qint32 orientation, paperSize, paperWidth, paperHeight;
    bool printerHasSource;
    TPrinterDeviceMode expected;
};

class PrinterPaperTest : public PrinterSettingsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(PrinterPaperTest, LoadingAppliesPaperAndOrientation) {
    const ApplyCase& c = GetParam();
    addPrinters();
    // The printer's own custom size and source, before the settings come.
    fake->printers[1].mode = {1, PaperCode::A4, 1234, 5678, c.printerHasSource, 1};
    store(Key, [&](Registry& reg) {
        reg.writeInteger("Orientation", c.orientation);
        reg.writeInteger("papersize", c.paperSize);
        reg.writeInteger("PaperWidth", c.paperWidth);
        reg.writeInteger("PaperHeight", c.paperHeight);
    });
    TPrintSettings s;
    LoadPrintSettings(Key, s, true);
    // The default printer, 1, receives the stored paper and orientation, while the settings keep
    // the orientation as stored.
    EXPECT_EQ(fake->printers[1].mode, c.expected);
    EXPECT_EQ(s.Orientation, c.orientation);
}

// Letter with zero width and height keeps the printer's 1234 by 5678. Custom takes the stored 2000
// by 3000. An unread orientation of 0 is applied as 1. When the printer reports a source, the last
// field turns from 1 into 8.
INSTANTIATE_TEST_SUITE_P(
    Stored, PrinterPaperTest,
    ::testing::Values(
        ApplyCase{"LandscapeLetterKeepsTheCustomSize",
                  2,
                  PaperCode::Letter,
                  0,
                  0,
                  false,
                  {2, PaperCode::Letter, 1234, 5678, false, 1}},
        ApplyCase{"CustomSize", 1, PaperCode::Custom, 2000, 3000, false, {1, PaperCode::Custom, 2000, 3000, false, 1}},
        ApplyCase{
            "UnreadOrientationIsPortrait", 0, PaperCode::A4, 0, 0, false, {1, PaperCode::A4, 1234, 5678, false, 1}},
        ApplyCase{"ASourceBecomesTractorFeed", 2, PaperCode::A4, 0, 0, true, {2, PaperCode::A4, 1234, 5678, true, 8}}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(PrinterSettingsTest, SavingTakesPaperAndOrientationFromThePrinter) {
    addPrinters();
    fake->printers[2].mode = {2, PaperCode::Custom, 2100, 1480, false, 0};
    fake->current = 2;
    TPrintSettings s;
    s.PrinterIndex = -1;
    s.Orientation = 1;
    s.PaperSize = PaperCode::A4;
    s.LeftMargin = 1111;
    s.BottomMargin = 2222;
    s.ZoomScale = 75;
    s.PreviewScale = 80;
    s.PrintDirectly = false;
    const TPrintSettings before = s;
    // PrinterIndex is -1 and paper and orientation differ from printer 2's mode. The key must
    // still get index 2 and the printer's landscape custom paper, while margins and scales come
    // from s. Unset top and right margins are saved as their default, 1800.
    SavePrintSettings(Key, s);

    // Saving leaves the settings object untouched.
    EXPECT_EQ(s, before);
    EXPECT_EQ(storedInt(Key, "printer"), 2);
    EXPECT_EQ(storedInt(Key, "Orientation"), 2);
    EXPECT_EQ(storedInt(Key, "PaperSize"), PaperCode::Custom);
    EXPECT_EQ(storedInt(Key, "PaperWidth"), 2100);
    EXPECT_EQ(storedInt(Key, "PaperHeight"), 1480);
    EXPECT_EQ(storedInt(Key, "LeftMargin"), 1111);
    EXPECT_EQ(storedInt(Key, "BottomMargin"), 2222);
    EXPECT_EQ(storedInt(Key, "TopMargin"), 1800);
    EXPECT_EQ(storedInt(Key, "RightMargin"), 1800);
    EXPECT_EQ(storedInt(Key, "ZoomScale"), 75);
    EXPECT_EQ(storedInt(Key, "PreviewScale"), 80);
    EXPECT_EQ(storedInt(Key, "PrintDirectly"), 0);

    // What was saved comes back.
    TPrintSettings loaded;
    LoadPrintSettings(Key, loaded, true);
    EXPECT_EQ(loaded.PrinterIndex, 2);
    EXPECT_EQ(loaded.Orientation, 2);
    EXPECT_EQ(loaded.LeftMargin, 1111);
    // Loading applies the saved paper to printer 2 again, leaving its mode as it was.
    EXPECT_EQ(fake->printers[2].mode, (TPrinterDeviceMode{2, PaperCode::Custom, 2100, 1480, false, 0}));
}

TEST_F(PrinterSettingsTest, AnUnreachablePrinterSavesNothing) {
    addPrinters();
    fake->printers[0].usable = false;
    fake->current = 0;
    // With the selected printer unreachable, not even the key is created.
    SavePrintSettings(Key, TPrintSettings{});
    EXPECT_EQ(storedNames(Key), QStringList{"(no key)"});
}

// The settings go with the options: read at start, written at exit only when the options are.
class PrinterSettingsAtStartAndExitTest : public PrinterSettingsTest {
protected:
    void SetUp() override {
        PrinterSettingsTest::SetUp();
        // The environment and the minimal English language files the startup code reads, placed in
        // the application directory given to InitAppDirInfo.
        setEnv("QPW_OEM_CODEPAGE", "437");
        setEnv("TEMP", path("tmp"));
        WriteFile(path("app/Language/English.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=English\nCodePage=437\n");
        WriteFile(path("app/Language/English.dlg"), "[Info]\nlanguage=English\n[Language]\nDlgError=Error!\n");
        InitAppDirInfo(AppDirInfo(), path("app/paperwell-manager"));
        UserOptions() = TUserOptions{};
        addPrinters();
    }
    void TearDown() override {
        // Startup state is undone before the base fixture restores the printer layer.
        FinalizeAtExit();
        SetLanguageStrs({});
        PrinterSettingsTest::TearDown();
    }
    const QString printerKey = AppRegKey() + QStringLiteral("\\Printer");
};

TEST_F(PrinterSettingsAtStartAndExitTest, StartReadsAndSelects) {
    store(printerKey, [](Registry& reg) {
        reg.writeInteger("printer", 2);
        reg.writeInteger("RightMargin", 900);
        reg.writeInteger("Orientation", 2);
    });
    // LoadSettings loads the printer key with selection, so printer 2 is selected and gets the
    // stored orientation.
    LoadSettings();
    EXPECT_EQ(PrintSettings().PrinterIndex, 2);
    EXPECT_EQ(PrintSettings().RightMargin, 900);
    EXPECT_EQ(fake->current, 2);
    EXPECT_EQ(fake->printers[2].mode.Orientation, 2);
}

TEST_F(PrinterSettingsAtStartAndExitTest, ExitWritesThemOnlyWithTheOptions) {
    for (const bool saveAtExit : {false, true}) {
        SCOPED_TRACE(saveAtExit);
        // Each round starts without the key, so a value found can only have come from this
        // SaveSettings.
        Registry().deleteKey(printerKey);
        // Printer 0 is current, so a saved index must be 0.
        fake->current = 0;
        PrintSettings().TopMargin = 1234;
        UserOptions().SaveSettingsWhenExit = saveAtExit;
        SaveSettings();
        EXPECT_EQ(storedInt(printerKey, "TopMargin"), saveAtExit ? std::optional<qint32>(1234) : std::nullopt);
        EXPECT_EQ(storedInt(printerKey, "printer"), saveAtExit ? std::optional<qint32>(0) : std::nullopt);
    }
}

// The File menu's commands, with the dialogs answered by the test.
class PrinterCommandsTest : public PrinterSettingsTest {
protected:
    void SetUp() override {
        PrinterSettingsTest::SetUp();
        // The hooks are global; the originals are kept and put back in TearDown.
        savedHooks = PrinterDialogHooks();
        SetLanguageStrs({{"PrinterNotInstalled", "printernotinstalled", "No printer here."}});
        // Stands in for the printer dialog: counts the showing and returns the scripted answer.
        PrinterDialogHooks().PrinterSetup = [this](QWidget*) {
            ++dialogsShown;
            return answer();
        };
        // Records the margins offered, then replaces them with 500, 600, 700 and 800, which only
        // count if the answer is OK.
        PrinterDialogHooks().PageSetup = [this](QWidget*, TPageMargins& margins) {
            ++dialogsShown;
            shownMargins = margins;
            margins = {500, 600, 700, 800};
            return answer();
        };
    }
    void TearDown() override {
        PrinterDialogHooks() = savedHooks;
        SetLanguageStrs({});
        PrinterSettingsTest::TearDown();
    }
    // Mimics the user picking a printer in the dialog; the pick happens even when the answer is
    // cancel, so a cancelled dialog still changes the fake's selection.
    bool answer() {
        if (userPicks >= 0)
            fake->selectPrinter(userPicks);
        return userAnswersOk;
    }

    TPrinterDialogHooks savedHooks;
    int dialogsShown = 0;
    int userPicks = -1;
    bool userAnswersOk = true;
    TPageMargins shownMargins;
    const QString printerKey = AppRegKey() + QStringLiteral("\\Printer");
};

TEST_F(PrinterCommandsTest, WithoutPrintersBothCommandsSaySo) {
    removeLayer();
    MsgRecorder boxes;
    PrinterSetupCommand(nullptr);
    PageSetupCommand(nullptr);
    // Without printers, each command shows one error box with the language text and no dialog.
    ASSERT_EQ(boxes.boxes().size(), 2);
    for (const MsgRequest& box : boxes.boxes()) {
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.text, "No printer here.");
    }
    EXPECT_EQ(dialogsShown, 0);
    // Nothing is stored: the key holds no values.
    EXPECT_TRUE(storedNames(printerKey).isEmpty());
}

TEST_F(PrinterCommandsTest, PrinterSetupTakesTheChosenPrinterOnOk) {
    addPrinters();
    MsgRecorder boxes;
    userPicks = 2;
    PrinterSetupCommand(nullptr);
    EXPECT_EQ(PrintSettings().PrinterIndex, 2);

    userPicks = 0;
    userAnswersOk = false;
    PrinterSetupCommand(nullptr);
    // The cancelled dialog selected printer 0, yet the recorded index stays 2.
    EXPECT_EQ(PrintSettings().PrinterIndex, 2);
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The index waits for the exit to be stored.
    EXPECT_EQ(storedNames(printerKey), QStringList{"(no key)"});
}

TEST_F(PrinterCommandsTest, PageSetupShowsTheStoredMarginsAndStoresTheNewOnesAtOnce) {
    addPrinters();
    fake->printers[1].mode.Orientation = 2;
    store(printerKey, [](Registry& reg) {
        reg.writeInteger("LeftMargin", 1000);
        reg.writeInteger("TopMargin", 1100);
        reg.writeInteger("RightMargin", 1200);
        reg.writeInteger("BottomMargin", 1300);
        reg.writeInteger("Orientation", 2);
    });
    // Overwritten, since the command reads the stored settings afresh before showing the dialog.
    PrintSettings().LeftMargin = 1; // read afresh from the settings
    PageSetupCommand(nullptr);

    EXPECT_EQ(shownMargins, (TPageMargins{1000, 1100, 1200, 1300}));
    EXPECT_EQ(PrintSettings().LeftMargin, 500);
    EXPECT_EQ(PrintSettings().BottomMargin, 800);
    EXPECT_EQ(storedInt(printerKey, "LeftMargin"), 500);
    EXPECT_EQ(storedInt(printerKey, "TopMargin"), 600);
    EXPECT_EQ(storedInt(printerKey, "RightMargin"), 700);
    EXPECT_EQ(storedInt(printerKey, "BottomMargin"), 800);
    // Saved at once: the new margins, the default printer 1 that is selected, and that printer's
    // orientation.
    EXPECT_EQ(storedInt(printerKey, "printer"), 1);
    EXPECT_EQ(storedInt(printerKey, "Orientation"), 2);
}

TEST_F(PrinterCommandsTest, CancelledPageSetupStoresNothing) {
    addPrinters();
    userAnswersOk = false;
    PageSetupCommand(nullptr);
    EXPECT_EQ(dialogsShown, 1);
    // A cancelled page setup leaves the default left margin of 2500.
    EXPECT_EQ(PrintSettings().LeftMargin, 2500);
    EXPECT_TRUE(storedNames(printerKey).isEmpty());
}

// Paper codes of the settings and Qt's page sizes.
struct PaperCase {
    const char* name;
    qint32 code;
    QPageSize::PageSizeId id;
};

class PaperCodeTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperCodeTest, MapsBothWays) {
    const PaperCase& c = GetParam();
    EXPECT_EQ(PageSizeIdOfPaperCode(c.code), c.id);
    // Custom is not mapped back, as several codes (256, 0, 9999) all give it.
    if (c.id != QPageSize::Custom) {
        EXPECT_EQ(PaperCodeOfPageSizeId(c.id), c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, PaperCodeTest,
                         ::testing::Values(PaperCase{"A4", 9, QPageSize::A4}, PaperCase{"Letter", 1, QPageSize::Letter},
                                           PaperCase{"Legal", 5, QPageSize::Legal}, PaperCase{"A3", 8, QPageSize::A3},
                                           PaperCase{"A5", 11, QPageSize::A5}, PaperCase{"JisB5", 13, QPageSize::JisB5},
                                           PaperCase{"Custom", 256, QPageSize::Custom},
                                           PaperCase{"Zero", 0, QPageSize::Custom},
                                           PaperCase{"Unknown", 9999, QPageSize::Custom}),
                         [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST(PaperCode, SizesWithoutACodeAreCustom) {
    EXPECT_EQ(PaperCodeOfPageSizeId(QPageSize::Custom), PaperCode::Custom);
    // ISO B5 has no code of its own in the driver interface (13 is the Japanese B5).
    EXPECT_EQ(PaperCodeOfPageSizeId(QPageSize::B5), PaperCode::Custom);
}

TEST(QtPrinterLayer, AMachineWithoutPrintersHasNoUsablePrinter) {
    // Only meaningful where Qt sees no printers at all; otherwise the test is skipped.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    TQtPrinterLayer layer;
    EXPECT_EQ(layer.defaultPrinterIndex(), -1);
    EXPECT_EQ(layer.currentIndex(), -1);
    EXPECT_FALSE(layer.selectPrinter(-1));
    EXPECT_FALSE(layer.selectPrinter(0));
    EXPECT_FALSE(layer.isUsable());
    EXPECT_FALSE(layer.deviceMode().has_value());
    EXPECT_FALSE(layer.setDeviceMode(TPrinterDeviceMode{}));
}

} // namespace
