// The language files: any dialog or forms file, in any encoding, is read without a fault, through the profile reader
// and through the loading of a language's description and texts.
#include "FuzzCheck.h"

#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "i18n/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The profile reader takes a file: one in a folder of the run's own, written again for every input.
const QString& languageFile() {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("Fuzzed.dlg"));
    return path;
}

void readEverything(const QString& path) {
    const ProfileFile profile(path);
    for (const QString& section : profile.sections()) {
        for (const QString& key : profile.keys(section)) {
            (void)DecodeLanText(profile.readString(section, key, QString()));
            (void)profile.readInteger(section, key, -1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A damaged file gives an error box; nobody is there to read it.
    static const bool silenced = (SetMsgPresenter([](const MsgRequest&) { return MsgAnswer::Ok; }), true);
    (void)silenced;

    QFile file(languageFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    readEverything(languageFile());
    (void)LoadLanguageInfo(languageFile(), QStringLiteral("Info"));
    LoadLanguageStrings(languageFile(), QStringLiteral("Language"));
    for (int n = 0; n < SysFolderCount; ++n)
        (void)SysFolderName(n);
    (void)GetLanStr(QStringLiteral("DlgError"), QStringLiteral("Error"));
    return 0;
}
