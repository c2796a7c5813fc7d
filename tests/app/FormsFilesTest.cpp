// Every text of the windows below is in the forms files, so that a language shows none of the built-in English:
// the template the console generates for a window has exactly the keys that the English and the Chinese files
// hold for it.
#include "common/TestEnv.h"
#include "db/ConnInfo.h"
#include "i18n/ProfileFile.h"
#include "i18n/ui/ApplyLanguage.h"
#include "permissions/ui/QxReportView.h"
#include "permissions/ui/pas_AllUsers.h"
#include "permissions/ui/pas_FolderQx.h"
#include "permissions/ui/pas_PersonManager.h"
#include "schema/ui/pas_DBCreate.h"
#include "schema/ui/pas_DBUpdate.h"
#include "users/UserFunc.h"
#include "users/ui/pas_AddUser.h"
#include "users/ui/pas_ChangePassword.h"
#include "users/ui/pas_ChangeUserPassword.h"
#include "users/ui/pas_EditUser.h"
#include "users/ui/pas_LoginCheck.h"
#include "users/ui/pas_UnitManager.h"

#include <QListWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString LanguageDir = QStringLiteral(QPW_SOURCE_DIR "/resources/Language");

struct WindowCase {
    const char* section;
    std::function<std::unique_ptr<QWidget>(TConnInfo&)> make;
};

const WindowCase Windows[] = {
    {"FrmPersonManager",
     [](TConnInfo&) { return std::make_unique<TFrmPersonManager>(nullptr, TPersonManagerSettings{}); }},
    {"frmFolderQx", [](TConnInfo& c) { return std::make_unique<TfrmFolderQx>(c); }},
    {"frmAllUsers",
     [](TConnInfo& c) {
         static QListWidget listed; // the folder dialog's list, which the picker reads
         return std::make_unique<TfrmAllUsers>(c, listed);
     }},
    {"frmQxReport", [](TConnInfo&) { return std::make_unique<TfrmQxReport>(); }},
    {"FrmUnitManager", [](TConnInfo& c) { return std::make_unique<TFrmUnitManager>(c); }},
    {"FrmAddUser", [](TConnInfo& c) { return std::make_unique<TFrmAddUser>(c); }},
    {"FrmEditUser", [](TConnInfo& c) { return std::make_unique<TFrmEditUser>(c, TUserInfo{}); }},
    {"FrmChangeUserPassword", [](TConnInfo& c) { return std::make_unique<TFrmChangeUserPassword>(c, TUserInfo{}); }},
    {"FrmChangePassword", [](TConnInfo& c) { return std::make_unique<TFrmChangePassword>(c); }},
    {"FrmLoginCheck", [](TConnInfo& c) { return std::make_unique<TFrmLoginCheck>(c); }},
    {"Form_DBCreate", [](TConnInfo&) { return std::make_unique<TForm_DBCreate>(); }},
    {"Form_DBUpdate", [](TConnInfo&) { return std::make_unique<TForm_DBUpdate>(); }},
};

class FormsFilesTest : public TestEnv, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FormsFilesTest, BothLanguagesHoldEveryTextOfTheWindow) {
    TConnInfo c;
    const std::unique_ptr<QWidget> window = GetParam().make(c);
    const QString section = GetParam().section;
    ASSERT_EQ(window->objectName(), section);
    GenerateLanguageFile(window.get(), path("template.ini"), QString());
    const ProfileFile generated(path("template.ini"));
    // Texts the window leaves empty (most hints) need no translation; every other one does, and the files hold no
    // key that the window has not.
    QStringList keys;
    for (const QString& key : generated.keys(section))
        if (!generated.readString(section, key, QString()).isEmpty())
            keys.append(key);
    ASSERT_FALSE(keys.isEmpty());
    for (const char* language : {"English.ini", "SimplifiedChinese.ini"}) {
        const ProfileFile file(LanguageDir + '/' + language);
        for (const QString& key : keys)
            EXPECT_FALSE(file.readString(section, key, QString()).isEmpty()) << language << " " << qPrintable(key);
        for (const QString& key : file.keys(section))
            EXPECT_TRUE(generated.hasKey(section, key)) << language << " " << qPrintable(key);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FormsFilesTest, ::testing::ValuesIn(Windows),
                         [](const auto& info) { return std::string(info.param.section); });

} // namespace
