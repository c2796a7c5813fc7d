/*
 * Checks how a language's forms file reaches a window and how a template file is written back from
 * one. TFrmSample builds a dialog holding one component of each kind, named the way the forms file
 * keys them. Each test hands that dialog to ApplyLanguage, ApplyFormsLanguage, PlaceDialog or
 * GenerateLanguageFile and then reads back the texts, fonts, charSet property or written file.
 * Keys are looked up in the section named like the window's object name, and component names match
 * in any letter case. Tests that install a forms-language source, a main form or the
 * main-form-ready flag put the old value back at the end, so later tests start from the defaults.
 */
#include "i18n/ui/ApplyLanguage.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "i18n/ProfileFile.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A dialog with one component of every kind the language files know.
class TFrmSample : public QDialog {
public:
    // prefix goes in front of every text a language file may replace. A test can then tell the
    // window's own texts from the ones a file supplied, since "Changed OK" can only come from the
    // window.
    explicit TFrmSample(const QString& prefix = QString()) {
        setObjectName("FrmSample");
        setWindowTitle(prefix + "Sample");
        resize(300, 200);
        auto* layout = new QVBoxLayout(this);
        // Names each widget before adding it, because both the forms file and the template address
        // a component only by its object name.
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(name);
            layout->addWidget(w);
            return w;
        };
        // "BTNok" differs from the file's "btnOK" only in letter case. The tests rely on this to
        // show that names match case-insensitively, both for texts and for the default-button
        // role.
        ok = static_cast<QPushButton*>(add(new QPushButton(prefix + "&OK"), "BTNok"));
        close = static_cast<QPushButton*>(add(new QPushButton(prefix + "Close"), "btnClose"));
        other = static_cast<QPushButton*>(add(new QPushButton(prefix + "Other"), "btnOther"));
        // other starts as the default button, so ButtonsGetTheirRolesByName can see the role move
        // to the OK button.
        other->setDefault(true);
        label = static_cast<QLabel*>(add(new QLabel(prefix + "Name:"), "lblName"));
        label->setToolTip(prefix + "The user's name");
        // The dash and the "lblappname" text carry no prefix. The tests expect entries for lblLine
        // and lblAppName to be ignored and the template to leave both out.
        separator = static_cast<QLabel*>(add(new QLabel("-"), "lblLine"));
        appName = static_cast<QLabel*>(add(new QLabel("lblappname"), "lblAppName"));
        check = static_cast<QCheckBox*>(add(new QCheckBox(prefix + "Keep"), "cbKeep"));
        untouched = static_cast<QCheckBox*>(add(new QCheckBox(prefix + "Tagged"), "cbTagged"));
        // A tag of -1 marks a control that ApplyLanguage skips entirely: its text, its character
        // set and its template entry.
        untouched->setProperty("tag", -1);
        combo = static_cast<QComboBox*>(add(new QComboBox, "cbKind"));
        combo->addItems({prefix + "First", prefix + "Second"});
        list = static_cast<QListWidget*>(add(new QListWidget, "lbNames"));
        list->addItems({prefix + "One"});
        tree = static_cast<QTreeWidget*>(add(new QTreeWidget, "tvUsers"));
        tree->setHeaderLabels({prefix + "Login", prefix + "Name"});
        group = static_cast<QGroupBox*>(add(new QGroupBox(prefix + "Group"), "gbMain"));
        levels = static_cast<TMyCheckGroup*>(add(new TMyCheckGroup, "cgLevels"));
        levels->setItems({prefix + "Read", prefix + "Write"});
        edit = static_cast<TLabeledEdit*>(add(new TLabeledEdit, "edtPwd"));
        edit->setLabelText(prefix + "&Password");
        tabs = static_cast<QTabWidget*>(add(new QTabWidget, "pcPages"));
        auto* page = new QWidget;
        page->setObjectName("tsGeneral");
        tabs->addTab(page, prefix + "General");
        // The action is parented to the dialog rather than placed in the layout, yet the tests
        // still expect its caption, status tip and tool tip to follow the file.
        action = new QAction(prefix + "Open", this);
        action->setObjectName("mOpen");
        action->setStatusTip(prefix + "Opens a database");
        // This button is left without an object name, so no key can address it. The template round
        // trip expects it to keep the fresh window's text.
        unnamed = new QPushButton(prefix + "Unnamed", this);
        layout->addWidget(unnamed);
    }

    QPushButton *ok, *close, *other, *unnamed;
    QLabel *label, *separator, *appName;
    QCheckBox *check, *untouched;
    QComboBox* combo;
    QListWidget* list;
    QTreeWidget* tree;
    QGroupBox* group;
    TMyCheckGroup* levels;
    TLabeledEdit* edit;
    QTabWidget* tabs;
    QAction* action;
};

class ApplyLanguageTest : public TestEnv {
protected:
    // Fixes the OEM code page at 437, so the template's Info section and the code-page defaults do
    // not depend on the machine running the tests.
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
    }
};

TEST_F(ApplyLanguageTest, EveryTextComesFromTheWindowsSection) {
    // Only [frmsample] is read for a window named FrmSample. [Other] carries a caption for the
    // same window to show that another section is ignored.
    WriteFile(path("x.ini"), "[Other]\nFrmSample.Caption=Wrong section\n"
                             "[frmsample]\n"
                             "FrmSample.Caption=%AppName% sample\n"
                             "btnOK.Caption=Yes\n"
                             "lblName.Caption=#Login name: #\n"
                             "lblName.Hint=Two#cr#lines\n"
                             "lblLine.Caption=no\n"
                             "lblAppName.Caption=no\n"
                             "cbTagged.Caption=no\n"
                             "cbKind.Items[1]=Later\n"
                             "cbKind.Items[7]=nothing there\n"
                             "lbNames.Items[0]=Uno\n"
                             "tvUsers.Column[1].Caption=Full name\n"
                             "gbMain.Caption=Main\n"
                             "cgLevels.Items[1]=Change\n"
                             "cgLevels.Items[2]=nothing there\n"
                             "edtPwd.EditLabel.Caption=&Secret\n"
                             "tsGeneral.Caption=Common\n"
                             "mOpen.Caption=&Open...\n"
                             "mOpen.Hint=Open a database\n"
                             "Unknown.Caption=ignored\n");
    TFrmSample w;
    // An empty font and -1 for the character set leave the window's font and its charSet property
    // as they were.
    ApplyLanguage(&w, path("x.ini"), std::nullopt, -1);
    // %AppName% in the caption becomes the product name.
    EXPECT_EQ(w.windowTitle(), "Qir Paperwell Manager sample");
    EXPECT_EQ(w.ok->text(), "Yes");
    // The # delimiters keep the trailing space, which the file's trimming of values would
    // otherwise drop.
    EXPECT_EQ(w.label->text(), "Login name: ");
    // #cr# becomes a CR LF pair.
    EXPECT_EQ(w.label->toolTip(), "Two\r\nlines");
    // lblLine, lblAppName and the tagged check box all keep their own texts, although the file has
    // entries for them.
    EXPECT_EQ(w.separator->text(), "-");
    EXPECT_EQ(w.appName->text(), "lblappname");
    EXPECT_EQ(w.untouched->text(), "Tagged");
    EXPECT_EQ(w.check->text(), "Keep"); // no entry: its own text
    EXPECT_EQ(w.combo->itemText(0), "First");
    // Items[1] replaces only the second entry; the first keeps its built-in text.
    EXPECT_EQ(w.combo->itemText(1), "Later");
    EXPECT_EQ(w.list->item(0)->text(), "Uno");
    EXPECT_EQ(w.tree->headerItem()->text(0), "Login");
    EXPECT_EQ(w.tree->headerItem()->text(1), "Full name");
    EXPECT_EQ(w.group->title(), "Main");
    // cgLevels.Items[2] names a third item the group does not have, and the group still has
    // exactly two items afterwards.
    EXPECT_EQ(w.levels->items(), QStringList({"Read", "Change"}));
    EXPECT_EQ(w.edit->labelText(), "&Secret");
    EXPECT_EQ(w.tabs->tabText(0), "Common");
    EXPECT_EQ(w.action->text(), "&Open...");
    // The menu item's single Hint sets both its status tip and its tool tip.
    EXPECT_EQ(w.action->statusTip(), "Open a database");
    EXPECT_EQ(w.action->toolTip(), "Open a database");
}

TEST_F(ApplyLanguageTest, ButtonsGetTheirRolesByName) {
    TFrmSample w;
    // No forms file exists here, yet the button roles still follow the component names.
    ApplyLanguage(&w, path("missing.ini"), std::nullopt, -1);
    EXPECT_TRUE(w.ok->isDefault()); // "BTNok" is "btnOK" in another letter case
    EXPECT_FALSE(w.other->isDefault());
    EXPECT_EQ(w.ok->text(), "&OK"); // no forms file: the window's own texts

    // The dialog must answer Escape by clicking btnClose, a role that comes from that button's
    // name alone.
    bool closed = false;
    QObject::connect(w.close, &QPushButton::clicked, [&] { closed = true; });
    w.show();
    // The key is sent only once the window is exposed, so that it reaches a shown dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(ApplyLanguageTest, FontAndCharacterSetReachTheWindow) {
    TFrmSample w;
    const QFont font("DejaVu Serif", 13);
    // The font and character set reach the window even without a forms file to read.
    ApplyLanguage(&w, path("missing.ini"), font, 134);
    EXPECT_EQ(w.font().family(), "DejaVu Serif");
    // Child controls take the font's point size as well, as the check box shows.
    EXPECT_EQ(w.check->font().pointSize(), 13);
    // charSet is a dynamic property, set on the window and on its controls except those tagged -1.
    EXPECT_EQ(w.property("charSet").toInt(), 134);
    EXPECT_EQ(w.check->property("charSet").toInt(), 134);
    EXPECT_FALSE(w.untouched->property("charSet").isValid()); // tag -1: left alone

    TFrmSample plain;
    // -1 adds no charSet property at all, so the property stays invalid.
    ApplyLanguage(&plain, path("missing.ini"), std::nullopt, -1);
    EXPECT_FALSE(plain.property("charSet").isValid());
}

TEST_F(ApplyLanguageTest, WindowsTakeTheFormsLanguageOfTheInstalledSource) {
    WriteFile(path("x.ini"), "[FrmSample]\nbtnOK.Caption=Yes\n");
    QFont font("DejaVu Sans", 13);
    int asked = 0;
    // SetFormsLanguageSource returns the source it replaces; the test restores that source at the
    // end.
    const TFormsLanguageSource previous = SetFormsLanguageSource([&] {
        ++asked;
        // font is captured by reference, so changing it after this point changes what the source
        // hands to the next window.
        return TFormsLanguage{path("x.ini"), font, 134};
    });
    {
        TFrmSample window;
        ApplyFormsLanguage(&window);
        EXPECT_EQ(window.ok->text(), "Yes");
        EXPECT_EQ(window.font().pointSize(), 13);
        EXPECT_EQ(window.property("charSet").toInt(), 134);
    }
    // The source is asked each time, so a changed language reaches the next window.
    font.setPointSize(15);
    TFrmSample later;
    ApplyFormsLanguage(&later);
    EXPECT_EQ(later.font().pointSize(), 15);
    // Two windows gave two calls, one for each ApplyFormsLanguage.
    EXPECT_EQ(asked, 2);
    // Without a source, windows keep their built-in texts, font and character sets.
    SetFormsLanguageSource({});
    TFrmSample plain;
    const QFont builtIn = plain.font();
    ApplyFormsLanguage(&plain);
    EXPECT_EQ(plain.ok->text(), "&OK");
    EXPECT_EQ(plain.font(), builtIn);
    EXPECT_FALSE(plain.property("charSet").isValid());
    SetFormsLanguageSource(previous);
}

TEST_F(ApplyLanguageTest, DialogsStandInTheMiddleOfTheScreenUntilTheMainWindowIsReady) {
    // Runs once with the main form not ready and once with it ready.
    for (const bool ready : {false, true}) {
        SetMainFormReady(ready);
        TFrmSample dialog;
        PlaceDialog(&dialog);
        // PlaceDialog tags the dialog 9 while the main form is not ready and 0 once it is.
        EXPECT_EQ(dialog.property("tag").toInt(), ready ? 0 : 9) << ready;
    }
    // Resets the flag so later tests start with the main form not ready.
    SetMainFormReady(false);
}

TEST_F(ApplyLanguageTest, WindowsFindTheirPlace) {
    QWidget main;
    main.setObjectName("mainform");
    main.setGeometry(100, 100, 600, 400);
    // With a main form set, a window is centred on that form.
    SetMainForm(&main);
    TFrmSample onMain;
    // An empty forms path still places the window.
    ApplyLanguage(&onMain, QString(), std::nullopt, -1);
    // The window's centre must lie within two pixels of the main form's frame centre, allowing for
    // rounding.
    EXPECT_LE((onMain.geometry().center() - main.frameGeometry().center()).manhattanLength(), 2);

    TFrmSample onScreen;
    // Tag 9 centres the window on the primary screen's available area instead of on the main form.
    onScreen.setProperty("tag", 9);
    ApplyLanguage(&onScreen, QString(), std::nullopt, -1);
    EXPECT_LE((onScreen.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center())
                  .manhattanLength(),
              2);

    main.move(0, 0); // the main window itself stays where it is
    // ApplyLanguage on the main form leaves that form where it is.
    ApplyLanguage(&main, QString(), std::nullopt, -1);
    EXPECT_EQ(main.pos(), QPoint(0, 0));
    SetMainForm(nullptr);
}

TEST_F(ApplyLanguageTest, TheMainWindowKeepsItsOwnCaption) {
    WriteFile(path("m.ini"), "[mainform]\nmainform.Caption=Replaced\n");
    QWidget main;
    main.setObjectName("mainform");
    main.setWindowTitle("Built from the product name");
    // The file's mainform.Caption is read but not applied, so the title set by the program stays.
    ApplyLanguage(&main, path("m.ini"), std::nullopt, -1);
    EXPECT_EQ(main.windowTitle(), "Built from the product name");
}

TEST_F(ApplyLanguageTest, EveryFormOfLineBreakIsWrittenAsTheMarker) {
    TFrmSample source;
    source.label->setText("Line feed\nonly");
    source.check->setText("Carriage return\ronly");
    source.ok->setText("Both\r\nkinds");
    // The third argument is the application tag. When it is empty, no AppToke is written.
    GenerateLanguageFile(&source, path("lan.ini"), QString());
    const ProfileFile file(path("lan.ini"));
    // LF, CR and CR LF each become #cr#, so that no value spreads over more than one line of the
    // file.
    EXPECT_EQ(file.readString("FrmSample", "lblName.Caption", ""), "Line feed#cr#only");
    EXPECT_EQ(file.readString("FrmSample", "cbKeep.Caption", ""), "Carriage return#cr#only");
    // The key uses the control's own spelling, BTNok.
    EXPECT_EQ(file.readString("FrmSample", "BTNok.Caption", ""), "Both#cr#kinds");
    const QString written = QString::fromUtf8(ReadFile(path("lan.ini")));
    // If a raw line break had been written, "\nonly" would appear in the file text.
    EXPECT_FALSE(written.contains("\nonly")) << qPrintable(written);
}

TEST_F(ApplyLanguageTest, ATemplateAppliedToAFreshWindowGivesTheSameTexts) {
    TFrmSample source;
    source.label->setText("Two\r\nlines");
    // The template is written into a Language folder that does not exist yet, so
    // GenerateLanguageFile has to create it.
    GenerateLanguageFile(&source, path("Language/lan.ini"), QString());

    // Every text of the fresh window carries "Changed ", so a match with source proves the value
    // came from the template.
    TFrmSample fresh("Changed ");
    ApplyLanguage(&fresh, path("Language/lan.ini"), std::nullopt, -1);
    EXPECT_EQ(fresh.windowTitle(), source.windowTitle());
    EXPECT_EQ(fresh.ok->text(), source.ok->text());
    // The label's CR LF went out as #cr# and comes back as CR LF.
    EXPECT_EQ(fresh.label->text(), "Two\r\nlines");
    EXPECT_EQ(fresh.label->toolTip(), source.label->toolTip());
    EXPECT_EQ(fresh.check->text(), source.check->text());
    EXPECT_EQ(fresh.combo->itemText(1), source.combo->itemText(1));
    EXPECT_EQ(fresh.list->item(0)->text(), source.list->item(0)->text());
    EXPECT_EQ(fresh.tree->headerItem()->text(1), source.tree->headerItem()->text(1));
    EXPECT_EQ(fresh.group->title(), source.group->title());
    EXPECT_EQ(fresh.levels->items(), source.levels->items());
    EXPECT_EQ(fresh.edit->labelText(), source.edit->labelText());
    EXPECT_EQ(fresh.tabs->tabText(0), source.tabs->tabText(0));
    EXPECT_EQ(fresh.action->text(), source.action->text());
    EXPECT_EQ(fresh.action->statusTip(), source.action->statusTip());
    // What the template leaves out stays as the fresh window has it.
    EXPECT_EQ(fresh.untouched->text(), "Changed Tagged");
    EXPECT_EQ(fresh.unnamed->text(), "Changed Unnamed");
}

TEST_F(ApplyLanguageTest, TheTemplateKeepsWhatATranslatorWrote) {
    // A translated value must survive regeneration. A value made only of spaces counts as blank.
    WriteFile(path("lan.ini"), "[FrmSample]\nbtnOK.Caption=Translated\ncbKeep.Caption=   \n");
    TFrmSample w;
    w.label->setText("Line one\r\nline two");
    GenerateLanguageFile(&w, path("lan.ini"), QString());
    const QByteArray first = ReadFile(path("lan.ini"));
    const ProfileFile file(path("lan.ini"));
    EXPECT_EQ(file.readString("FrmSample", "BTNok.Caption", ""), "Translated");
    EXPECT_EQ(file.readString("FrmSample", "cbKeep.Caption", ""), "Keep"); // a blank value is filled again
    // Texts the file lacked are added, with line breaks written as markers.
    EXPECT_EQ(file.readString("FrmSample", "lblName.Caption", ""), "Line one#cr#line two");
    EXPECT_EQ(file.readString("FrmSample", "FrmSample.Caption", ""), "Sample");
    EXPECT_EQ(file.readString("FrmSample", "tvUsers.Column[0].Caption", ""), "Login");
    EXPECT_EQ(file.readString("FrmSample", "edtPwd.EditLabel.Caption", ""), "&Password");
    EXPECT_EQ(file.readString("FrmSample", "lbNames.Items[0]", ""), "One");
    EXPECT_FALSE(file.hasKey("FrmSample", "cbTagged.Caption"));
    EXPECT_FALSE(file.hasKey("FrmSample", "lblLine.Caption"));
    EXPECT_FALSE(file.hasKey("FrmSample", "lblAppName.Caption"));
    EXPECT_FALSE(file.hasKey("FrmSample", "cbKeep.Hint")); // its hints are not shown
    // The Info section gets the language name, the code page fixed by the fixture and the sample
    // database name.
    EXPECT_EQ(file.readString("Info", "Language", ""), "English (US)");
    EXPECT_EQ(file.readString("Info", "CodePage", ""), "437");
    EXPECT_EQ(file.readString("Info", "Sample", ""), "esample.qpw");
    EXPECT_FALSE(file.hasKey("Info", "AppToke")); // not listed until a translator adds the tag

    GenerateLanguageFile(&w, path("lan.ini"), QString());
    // Running again on a file it wrote leaves the file byte for byte the same.
    EXPECT_EQ(ReadFile(path("lan.ini")), first); // a second run changes nothing

    // A non-empty tag is written as AppToke.
    GenerateLanguageFile(&w, path("lan.ini"), "QirPWPower");
    EXPECT_EQ(ProfileFile(path("lan.ini")).readString("Info", "AppToke", ""), "QirPWPower");
}

TEST_F(ApplyLanguageTest, ATemplateFolderThatCannotBeMadeIsReported) {
    // A plain file sits where the folder "file" is needed, so the Language folder beneath it
    // cannot be made.
    WriteFile(path("file"), "x");
    MsgRecorder boxes;
    TFrmSample w;
    GenerateLanguageFile(&w, path("file/Language/lan.ini"), QString());
    // Exactly one error box is shown, and no template is left behind.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(path("file/Language/lan.ini")));
}

} // namespace
