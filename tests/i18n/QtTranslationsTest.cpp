// Qt's own texts follow the console's language: the buttons of message boxes and Qt's file dialog, with the file
// types of the language file.
#include "i18n/QtTranslations.h"
#include "common/TestEnv.h"
#include "db/ui/DatabaseChooser.h"
#include "i18n/LanguageFiles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

const QString LanguageDir = QStringLiteral(QPW_SOURCE_DIR "/resources/Language");

// The words of a text, leaving out what is not language: a mnemonic as Chinese texts carry it ("(&Y)") and file
// patterns ("(*.qpw *.db)").
QStringList latinWords(QString text) {
    // Removes a one-character mnemonic in parentheses, a parenthesized pattern starting with "*",
    // and any remaining "&". For example, "Open (*.qpw *.db)" keeps only "Open ", and "&Cancel"
    // becomes "Cancel".
    static const QRegularExpression notLanguage(QStringLiteral(R"(\(&\w\)|\(\*[^)]*\)|&)"));
    // A word needs at least two ASCII letters, so a lone letter left in a text does not count as
    // English.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    text.remove(notLanguage);
    QStringList words;
    for (auto m = word.globalMatch(text); m.hasNext();)
        words.append(m.next().captured(0));
    return words;
}

// Only UTF-16 code units in the CJK Unified Ideographs block U+4E00 to U+9FFF count. Other scripts
// and punctuation never make a text Chinese.
bool hasChinese(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every text the window shows of its own: captions, buttons, choices and column titles. The folder boxes show the
// file system's names, which are no language.
QStringList shownTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts.append(button->text());
    // These boxes are recognised only by object name. A box under any other name would bring its
    // folder entries into the language checks.
    for (const QComboBox* box : window.findChildren<QComboBox*>())
        if (box->objectName() != QLatin1String("lookInCombo") && box->objectName() != QLatin1String("fileNameEdit"))
            for (int i = 0; i < box->count(); ++i)
                texts.append(box->itemText(i));
    // Only horizontal headers that have a model give titles, one per column, read through
    // headerData.
    for (const QHeaderView* header : window.findChildren<QHeaderView*>())
        if (header->model() && header->orientation() == Qt::Horizontal)
            for (int i = 0; i < header->model()->columnCount(); ++i)
                texts.append(header->model()->headerData(i, Qt::Horizontal).toString());
    texts.removeAll(QString());
    return texts;
}

QStringList messageBoxButtons() {
    // The box is built but never shown, with eight standard buttons. The Chinese test requires
    // exactly eight texts back from it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("title"), QStringLiteral("text"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort |
                        QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Close);
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts.append(button->text());
    return texts;
}

QStringList fileDialogTexts() {
    QFileDialog dialog(nullptr, QString(), QDir::tempPath(), DatabaseFileFilter());
    // Only Qt's own dialog has child labels, buttons and combo boxes that shownTexts can find. A
    // native dialog would give nothing to check.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    return shownTexts(dialog);
}

class QtTranslationsTest : public TestEnv {
protected:
    // The dialog language is shared by the whole process, so returning to English keeps one test's
    // Chinese from reaching the next.
    void TearDown() override {
        useLanguage("English");
        TestEnv::TearDown();
    }
    static void useLanguage(const char* name) {
        // Maps a name such as "English" to "<source>/resources/Language/English.dlg".
        LoadDialogLanguage(LanguageDir + u'/' + QLatin1String(name) + QStringLiteral(".dlg"));
    }
};

TEST_F(QtTranslationsTest, ChineseMessageBoxesAndFileDialogsShowNoEnglish) {
    useLanguage("SimplifiedChinese");
    const QStringList buttons = messageBoxButtons();
    // Asserted first, so that a box with fewer buttons cannot pass the loop below with less to
    // check.
    ASSERT_EQ(buttons.size(), 8);
    for (const QString& text : buttons) {
        // A button passes only if it has no English word and at least one Chinese character. A
        // Chinese text carrying "(&Y)" passes, because latinWords strips the mnemonic.
        EXPECT_TRUE(latinWords(text).isEmpty()) << qPrintable(text);
        EXPECT_TRUE(hasChinese(text)) << qPrintable(text);
    }
    const QStringList texts = fileDialogTexts();
    // The catch-all file type must be shown in its Chinese form, keeping its "(*)" pattern.
    EXPECT_TRUE(texts.contains(QString::fromUtf8("所有文件 (*)"))) << qPrintable(texts.join(" | "));
    for (const QString& text : texts)
        EXPECT_TRUE(latinWords(text).isEmpty()) << qPrintable(text);
}

TEST_F(QtTranslationsTest, BackInEnglishQtSpeaksEnglishAgain) {
    // Going through Chinese first shows that switching back removes the earlier translation, not
    // just that English is the default.
    useLanguage("SimplifiedChinese");
    useLanguage("English");
    for (const QString& text : messageBoxButtons()) {
        EXPECT_FALSE(hasChinese(text)) << qPrintable(text);
        // Requiring a Latin word also fails a button whose text came out empty.
        EXPECT_FALSE(latinWords(text).isEmpty()) << qPrintable(text);
    }
    const QStringList texts = fileDialogTexts();
    EXPECT_TRUE(texts.contains("Paperwell databases (*.qpw *.db *.sqlite)")) << qPrintable(texts.join(" | "));
    EXPECT_TRUE(texts.contains("All files (*)"));
    for (const QString& text : texts)
        EXPECT_FALSE(hasChinese(text)) << qPrintable(text);
}

// Name gives the test's name and printed form, Locale is handed to UseQtTranslations, and
// Translated is the result it must return.
struct TQtLocale {
    const char* Name;
    QString Locale;
    bool Translated;
};

// The case name becomes the suffix of the test name, so each Name must be unique and made only of
// letters, digits or underscores.
std::string QtLocaleName(const ::testing::TestParamInfo<TQtLocale>& info) { return info.param.Name; }
void PrintTo(const TQtLocale& p, std::ostream* os) { *os << p.Name; }

class QtLocaleTest : public ::testing::TestWithParam<TQtLocale> {
protected:
    // An empty locale is expected to return false, which leaves Qt's English for the next case.
    void TearDown() override { UseQtTranslations(QString()); }
};

// Only a locale Qt has texts for is used; anything else leaves Qt's English, also after another translation.
TEST_P(QtLocaleTest, UsesQtsTranslationWhereThereIsOne) {
    // Loading Chinese first lets each case show whether a refused locale also drops an earlier
    // translation.
    ASSERT_TRUE(UseQtTranslations(QStringLiteral("zh_CN")));
    EXPECT_EQ(UseQtTranslations(GetParam().Locale), GetParam().Translated);
    // Cancel must be Chinese exactly when the locale starts with "zh". For "../zh_CN" the call
    // must return false and Cancel must be English, so the zh_CN translation loaded just before
    // has to be gone.
    EXPECT_EQ(hasChinese(QCoreApplication::translate("QPlatformTheme", "Cancel")),
              GetParam().Locale.startsWith(QStringLiteral("zh")));
}

INSTANTIATE_TEST_SUITE_P(Locales, QtLocaleTest,
                         ::testing::Values(TQtLocale{"SimplifiedChinese", "zh_CN", true},
                                           TQtLocale{"TraditionalChinese", "zh_TW", true},
                                           TQtLocale{"English", "en", false}, TQtLocale{"None", "", false},
                                           TQtLocale{"Unknown", "xx_YY", false},
                                           TQtLocale{"PathLike", "../zh_CN", false}),
                         QtLocaleName);

} // namespace
