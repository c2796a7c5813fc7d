/*
 * Switches the current language from the Language menu, and makes forms take their language source
 * from the user's options.
 */
#include "AppLanguage.h"

#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "runtime/Startup.h"
#include "support/ui/QtTheme.h"

void ReloadLanguage(QWidget* mainForm, int index) {
    const TLanguageLists& lists = LanguageLists();
    // An index of -1 or one past the end returns with nothing changed.
    if (index < 0 || index >= lists.LanguageFileNames.size())
        return;
    TUserOptions& o = UserOptions();
    o.AutoSetLanguage = false;
    // Both files share one base name in the language folder: entry N gives LanguageDir/N.dlg and
    // LanguageDir/N.ini.
    const QString base = AppDirInfo().LanguageDir + u'/' + lists.LanguageFileNames[index];
    o.DlgLanFile = base + QStringLiteral(".dlg");
    o.VclLanFile = base + QStringLiteral(".ini");
    if (mainForm)
        ApplyFormsLanguage(mainForm);
    for (const QString& problem : LoadDialogLanguage(o.DlgLanFile))
        ShowErrorMsg(problem);
}

void UseOptionsForForms() {
    // The lambda reads the options on every call, so forms built later see later changes.
    SetFormsLanguageSource([] {
        const TUserOptions& o = UserOptions();
        return TFormsLanguage{o.VclLanFile, ToQFont(o.DefFont), o.CharSet};
    });
}
