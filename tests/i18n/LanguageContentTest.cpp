// The language files the console ships: complete, consistent with each other and with the code that asks them.
#include "common/TestEnv.h"
#include "i18n/LanguageFiles.h"
#include "i18n/ProfileFile.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>

namespace {

// QPW_SOURCE_DIR is a string literal macro, so these tests read the shipped files in the source
// tree.
const QString LanguageDir = QStringLiteral(QPW_SOURCE_DIR "/resources/Language");
const QStringList DialogFiles = {QStringLiteral("English.dlg"), QStringLiteral("SimplifiedChinese.dlg")};

// Key -> the placeholders its callers fill ("%s %d"; "" for none).
QMap<QString, QString> requiredKeys() {
    // Each non-empty line not starting with # holds a key, a tab and its placeholders, where "-"
    // means none. A line without a tab gives an empty placeholder string. A repeated key keeps its
    // last line.
    QMap<QString, QString> keys;
    for (const QByteArray& line :
         ReadFile(QStringLiteral(QPW_SOURCE_DIR "/tests/fixtures/language-keys.txt")).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split('\t');
        keys.insert(QString::fromUtf8(parts.value(0)),
                    parts.value(1) == "-" ? QString() : QString::fromUtf8(parts.value(1)));
    }
    return keys;
}

// Every key the sources look up by a literal name.
QSet<QString> keysAskedByTheCode() {
    // Matches GetLanStr or LookupLanStr called with a literal key, either bare or wrapped in
    // QStringLiteral or QLatin1String, followed by a comma or a closing parenthesis. Keys built at
    // run time are not found.
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?:GetLanStr|LookupLanStr)\(\s*(?:(?:QStringLiteral|QLatin1String)\(\s*"(\w+)"\s*\)|"(\w+)")\s*[,)])re"));
    QSet<QString> keys;
    QDirIterator it(QStringLiteral(QPW_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = QString::fromUtf8(ReadFile(it.next()));
        for (auto m = lookup.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // Only one of the two groups captures in any match, so joining them gives the key.
            keys.insert(match.captured(1) + match.captured(2));
        }
    }
    return keys;
}

QString placeholders(const QString& text) {
    // Lists each %s and %d in order, separated by spaces: "Login %s: %d" gives "%s %d", and a text
    // with none gives "".
    static const QRegularExpression format(QStringLiteral("%[sd]"));
    QStringList found;
    for (auto m = format.globalMatch(text); m.hasNext();)
        found.append(m.next().captured(0));
    return found.join(u' ');
}

TEST(LanguageContent, EveryDialogFileHoldsEveryKeyWithItsPlaceholders) {
    const QMap<QString, QString> required = requiredKeys();
    // A floor on the key count catches a key list that was truncated or could not be read.
    ASSERT_GT(required.size(), 90);
    for (const QString& name : DialogFiles) {
        const ProfileFile file(LanguageDir + "/" + name);
        ASSERT_TRUE(file.isLoaded()) << qPrintable(name);
        const QStringList keys = file.keys(QStringLiteral("Language"));
        for (auto it = required.cbegin(); it != required.cend(); ++it) {
            EXPECT_TRUE(file.hasKey(QStringLiteral("Language"), it.key())) << qPrintable(name + ": " + it.key());
            EXPECT_EQ(placeholders(file.readString(QStringLiteral("Language"), it.key(), QString())), it.value())
                << qPrintable(name + ": " + it.key());
        }
        // Every required key was found, so equal counts mean the section holds no key beyond them.
        EXPECT_EQ(keys.size(), required.size()) << qPrintable(name + " has keys that nobody asks for");
    }
}

TEST(LanguageContent, EveryKeyTheCodeAsksForIsThere) {
    const QMap<QString, QString> required = requiredKeys();
    const QSet<QString> asked = keysAskedByTheCode();
    ASSERT_FALSE(asked.isEmpty());
    // The check runs one way only: listed keys that no source looks up by a literal are allowed.
    for (const QString& key : asked) {
        EXPECT_TRUE(required.contains(key)) << qPrintable(key);
    }
}

TEST(LanguageContent, BothLanguagesAreListedAndChosenByCodePage) {
    ListLanguages(AppLanguageTag, LanguageDir);
    EXPECT_EQ(LanguageLists().LanguageFileNames, QStringList({"English", "SimplifiedChinese"}));
    EXPECT_EQ(LanguageLists().LanguageCodePages, QStringList({"437", "936"}));
    // The result names the language without an extension.
    EXPECT_EQ(FindLanguageForCodePage(AppLanguageTag, LanguageDir, 936), LanguageDir + "/SimplifiedChinese");
    EXPECT_EQ(FindLanguageForCodePage(AppLanguageTag, LanguageDir, 437), LanguageDir + "/English");
}

TEST(LanguageContent, FormsFilesTranslateTheSameTexts) {
    const ProfileFile english(LanguageDir + "/English.ini");
    const ProfileFile chinese(LanguageDir + "/SimplifiedChinese.ini");
    // Both forms files must have the same sections and keys, so no window text is translated in
    // one language and missing in the other.
    EXPECT_EQ(english.sections(), chinese.sections());
    for (const QString& section : english.sections()) {
        EXPECT_EQ(english.keys(section), chinese.keys(section)) << qPrintable(section);
    }
}

} // namespace
