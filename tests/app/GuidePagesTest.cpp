// The user's guide as it ships: every page of one language has its counterpart in the other, no page names a file,
// picture or place on a page that is not there, the pages stand alone (no scripts, nothing from the network), and
// the build puts the whole guide beside the programs, where Help looks for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

const QString SourceGuide = QStringLiteral(QPW_SOURCE_DIR "/resources/Guide");
const QStringList Languages = {QStringLiteral("en"), QStringLiteral("zh_CN")};
// The pictures stay small enough to keep in the repository and to load at once.
constexpr qint64 MaxPictureBytes = 160 * 1024;

QString readText(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    return QString::fromUtf8(f.readAll());
}

// The files below the folder, as paths relative to it.
QSet<QString> filesBelow(const QString& folder, const QStringList& patterns = {}) {
    QSet<QString> files;
    const QDir dir(folder);
    for (QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.insert(dir.relativeFilePath(it.next()));
    return files;
}

// Every place a page points at: the values of its href and src attributes.
QStringList references(const QString& html) {
    static const QRegularExpression attribute(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = attribute.globalMatch(html); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

QSet<QString> anchors(const QString& html) {
    static const QRegularExpression id(QStringLiteral(R"re(\bid\s*=\s*"([^"]+)")re"));
    QSet<QString> found;
    for (auto it = id.globalMatch(html); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

class GuideLanguageTest : public ::testing::TestWithParam<QString> {};

TEST_P(GuideLanguageTest, EveryLinkAndPictureOfItsPagesIsThere) {
    const QDir folder(SourceGuide + u'/' + GetParam());
    const QSet<QString> pages = filesBelow(folder.path(), {QStringLiteral("*.html")});
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    ASSERT_TRUE(pages.contains(QStringLiteral("faq.html")));
    for (const QString& page : pages) {
        const QString html = readText(folder.filePath(page));
        EXPECT_FALSE(html.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << qPrintable(page);
        for (const QString& ref : references(html)) {
            SCOPED_TRACE(qPrintable(page + QStringLiteral(" -> ") + ref));
            const QUrl url(ref);
            // The guide opens from the disk, often without a network: it points at nothing outside itself.
            ASSERT_TRUE(url.isRelative() && url.host().isEmpty()) << "not a file of the guide";
            const QString target = url.path().isEmpty() ? folder.filePath(page)
                                                        : QFileInfo(folder.filePath(page)).dir().filePath(url.path());
            ASSERT_TRUE(QFileInfo(target).isFile()) << "missing";
            // Installed, the guide is its folder alone.
            EXPECT_TRUE(
                QFileInfo(target).canonicalFilePath().startsWith(QFileInfo(SourceGuide).canonicalFilePath() + u'/'))
                << "outside the guide";
            if (url.hasFragment()) {
                EXPECT_TRUE(anchors(readText(target)).contains(url.fragment())) << "no such place on the page";
            }
        }
    }
}

TEST_P(GuideLanguageTest, ItsPicturesAreSmall) {
    const QString images = SourceGuide + u'/' + GetParam() + QStringLiteral("/images");
    const QSet<QString> pictures = filesBelow(images);
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures)
        EXPECT_LE(QFileInfo(images + u'/' + picture).size(), MaxPictureBytes) << qPrintable(picture);
}

INSTANTIATE_TEST_SUITE_P(Languages, GuideLanguageTest, ::testing::ValuesIn(Languages),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

TEST(GuidePagesTest, EveryPageAndPictureHasItsCounterpartInTheOtherLanguage) {
    const QSet<QString> english = filesBelow(SourceGuide + QStringLiteral("/en"));
    const QSet<QString> chinese = filesBelow(SourceGuide + QStringLiteral("/zh_CN"));
    EXPECT_EQ(QSet<QString>(english).subtract(chinese), QSet<QString>()) << "only in English";
    EXPECT_EQ(QSet<QString>(chinese).subtract(english), QSet<QString>()) << "only in Chinese";
}

TEST(GuidePagesTest, TheBuildPutsTheWholeGuideBesideThePrograms) {
    const QString besidePrograms = QCoreApplication::applicationDirPath() + QStringLiteral("/Guide");
    const QSet<QString> files = filesBelow(SourceGuide);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        QFile source(SourceGuide + u'/' + file);
        QFile copy(besidePrograms + u'/' + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << qPrintable(file) << " is not beside the programs";
        EXPECT_EQ(source.readAll(), copy.readAll()) << qPrintable(file);
    }
}

} // namespace
