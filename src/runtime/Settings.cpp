/*
 * Loads and saves the user's options in the application's settings key. Most options are rows of
 * one static table, each binding a value name, kind, default and saving rule to a getter and
 * setter, which are built from member pointers or from database-layer functions. loadRows and
 * saveRows walk that table with a filter that picks rows. LoadSettings reads every row before the
 * language, which depends on AutoSetLanguage, and ends with the connection history. SaveSettings
 * writes the rows, the language choice and, when asked, the rest, then the connection history.
 */
#include "Settings.h"

#include "ConnHistory.h"
#include "Startup.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "support/Cipher.h"
#include "support/PathFunc.h"
#include "support/PrinterFunc.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"
#include "support/Theme.h"

#include <QFileInfo>

#include <string_view>

namespace {

const QString FontValue = QStringLiteral("DefFont");

QString printerKey() { return AppRegKey() + QStringLiteral("\\Printer"); }

// Binds a row to a field of the options, reached through one member or a chain of them.
template <auto... Members> OptionField fieldOf() {
    // The fold expands to o.*M1.*M2 and so on, so windowField<&W::Left> reads
    // o.MainWindowProperty.Left.
    return {[](const TUserOptions& o) -> OptionValue { return (o.*....*Members); },
            [](TUserOptions& o, const OptionValue& v) {
                auto& f = (o.*....*Members);
                // The alternative taken is the field's own type, so a row's kind and default must
                // match it: a bool field handed a qint32 value throws std::bad_variant_access.
                f = std::get<std::remove_reference_t<decltype(f)>>(v);
            }};
}

template <auto Member> OptionField windowField() { return fieldOf<&TUserOptions::MainWindowProperty, Member>(); }

// The database layer keeps the time-outs, since every connection uses them.
template <int (*Get)(), void (*Set)(int)> OptionField dbLayerField() {
    // The options record is ignored both ways: the value lives only behind the database layer's
    // getter and setter.
    return {[](const TUserOptions&) -> OptionValue { return qint32(Get()); },
            [](TUserOptions&, const OptionValue& v) { Set(std::get<qint32>(v)); }};
}

// Every read deletes a value of the wrong kind, so that it counts as absent from then on.
OptionValue readOption(Registry& reg, const OptionRow& row) {
    if (row.kind == OptionKind::Bool)
        return ReadBoolDef(reg, row.key, std::get<bool>(row.def), true);
    if (row.kind == OptionKind::Int)
        return ReadIntRange(reg, row.key, row.lowest, row.highest, std::get<qint32>(row.def), true);
    const QString plain = StrDecrypt(ReadStrDef(reg, row.key, QString(), true));
    // An absent value, or one that deciphers to empty text, reads as the row's default.
    return plain.isEmpty() ? row.def : OptionValue(plain);
}

void writeOption(Registry& reg, const OptionRow& row, const OptionValue& v) {
    // A Secret is written enciphered; the other kinds go in as integers, a Bool as 0 or 1.
    if (row.kind == OptionKind::Secret)
        reg.writeString(row.key, StrEncrypt(std::get<QString>(v)));
    else
        reg.writeInteger(row.key, row.kind == OptionKind::Bool ? std::get<bool>(v) : std::get<qint32>(v));
}

template <class Pick> void loadRows(Registry& reg, TUserOptions& o, Pick pick) {
    for (const OptionRow& row : OptionTable())
        if (pick(row))
            row.field.set(o, readOption(reg, row));
}

template <class Pick> void saveRows(Registry& reg, const TUserOptions& o, Pick pick) {
    for (const OptionRow& row : OptionTable())
        if (pick(row))
            writeOption(reg, row, row.field.get(o));
}

bool everyRow(const OptionRow&) { return true; }

bool savedAlways(const OptionRow& row) { return row.saving == OptionSaving::Always; }

bool savedWhenAsked(const OptionRow& row) { return row.saving == OptionSaving::WhenAsked; }

// Compared as text through string_view, not as pointers to the literals.
bool isConnectionRow(const OptionRow& row) {
    const std::string_view key(row.key);
    return key == "LoginTimeout" || key == "QueryTimeout";
}

QStringList loadLanguage(Registry& reg, TUserOptions& o) {
    // Called after the rows are loaded, so AutoSetLanguage here is the stored value.
    const TLanguageFiles files = ResolveLanguageFiles(AppLanguageTag, reg, o.AutoSetLanguage, AppDirInfo().LanguageDir);
    o.DlgLanFile = files.DialogFile;
    o.VclLanFile = files.FormsFile;
    return LoadDialogLanguage(o.DlgLanFile);
}

void saveLanguageChoice(Registry& reg, const TUserOptions& o) {
    const QString languageDir = AppDirInfo().LanguageDir;
    reg.writeString(QStringLiteral("DlgLanFile"), LanguageFileForStorage(o.DlgLanFile, languageDir));
    reg.writeString(QStringLiteral("VclLanFile"), LanguageFileForStorage(o.VclLanFile, languageDir));
    // The program's folder, with no trailing slash, and the executable's file name are recorded
    // with the language choice at every save.
    reg.writeString(QStringLiteral("Path"), ExcludeTrailingSlash(AppDirInfo().AppDir));
    reg.writeString(QStringLiteral("Name"), QFileInfo(ExecutablePath()).fileName());
}

} // namespace

const QList<OptionRow>& OptionTable() {
    using enum OptionKind;
    using enum OptionSaving;
    using O = TUserOptions;
    using W = TMainWindowProperty;
    // Built once, on the first call, and shared afterwards; its order is the order of reading and
    // writing. Rows given no range keep the whole qint32 range.
    static const QList<OptionRow> rows = {
        {"AutoSetLanguage", Bool, true, Always, fieldOf<&O::AutoSetLanguage>()},
        {"SaveSettingsWhenExit", Bool, true, Always, fieldOf<&O::SaveSettingsWhenExit>()},
        {"ShowLogo", Bool, true, WhenAsked, fieldOf<&O::ShowLogo>()},
        {"CHARSET", Int, 1, WhenAsked, fieldOf<&O::CharSet>()},
        {"CheckAdo", Bool, false, WhenAsked, fieldOf<&O::CheckAdo>()},
        // The password that the user manager gives the logins it recreates.
        {"DefPwd", Secret, QStringLiteral("bluefern"), WhenAsked, fieldOf<&O::DefPwd>()},
        {"ReadOnly", Bool, false, WhenAsked, fieldOf<&O::ReadOnly>()},
        {"SavePassword", Bool, false, WhenAsked, fieldOf<&O::SavePassword>()},
        {"MaxDBHistoryList", Int, 12, WhenAsked, fieldOf<&O::MaxDBHistoryList>(), 1, 100},
        {"WindowProperty.Maximized", Bool, true, WhenAsked, windowField<&W::Maximized>()},
        {"WindowProperty.Left", Int, 25, WhenAsked, windowField<&W::Left>()},
        {"WindowProperty.Top", Int, 25, WhenAsked, windowField<&W::Top>()},
        {"WindowProperty.Width", Int, 750, WhenAsked, windowField<&W::Width>()},
        {"WindowProperty.Height", Int, 550, WhenAsked, windowField<&W::Height>()},
        {"LoginTimeout", Int, 15, WhenAsked, dbLayerField<LoginTimeoutSeconds, SetLoginTimeoutSeconds>(), 1, 600},
        // Up to a day: a single statement of an upgrade on a large database may run for long.
        {"QueryTimeout", Int, 300, WhenAsked, dbLayerField<QueryTimeoutSeconds, SetQueryTimeoutSeconds>(), 1, 86400},
    };
    return rows;
}

QString LanguageFileForStorage(const QString& file, const QString& languageDir) {
    return MakeRelativePath(languageDir, file);
}

QStringList LoadSettings() {
    TUserOptions& o = UserOptions();
    GeneralVar().Caption = GetTitleText();
    // The theme and the version check come before the key is opened; the version check sets the
    // two first-run flags.
    LoadTheme(CurTheme(), AppRegKey(), AppDirInfo().DataDir);
    const TVersionCheck version = CheckVersionInRegistry();
    GeneralVar().RunFirstTime = version.RunFirstTime;
    GeneralVar().RunNewVerFirstTime = version.RunNewVerFirstTime;

    Registry reg;
    QStringList problems;
    // When the key cannot be opened, the options keep the values they held (those of TUserOptions,
    // not the rows' defaults) and no language problems are returned, yet the connection history
    // still loads.
    if (reg.openKey(AppRegKey(), true)) {
        // The rows come first: the language is chosen by AutoSetLanguage.
        loadRows(reg, o, everyRow);
        LoadFontFromReg(reg, FontValue, o.DefFont, QString(), -1, false, false, -1);
        problems = loadLanguage(reg, o);
        LoadPrintSettings(printerKey(), PrintSettings(), true);
        reg.closeKey();
    }
    // The zip level is not a stored option: it is set to 6 at every start.
    o.ZipLevel = 6;
    LoadDBPool(AppRegKey(), AppDirInfo().DataDir, AppDirInfo().UserSampleDir);
    return problems;
}

void LoadConnectionSettings() {
    Registry reg;
    if (!reg.openKey(AppRegKey(), false))
        return;
    // Every row picked here sets the database layer's time-outs, so the record handed to the
    // setters is thrown away.
    TUserOptions unused;
    loadRows(reg, unused, isConnectionRow);
}

QStringList SaveSettings() {
    const TUserOptions& o = UserOptions();
    SaveTheme(CurTheme(), AppRegKey());

    Registry reg;
    // If the key cannot be opened nothing is written, the connection history included, and no
    // unsaved passwords are reported.
    if (!reg.openKey(AppRegKey(), true))
        return {};
    saveRows(reg, o, savedAlways);
    saveLanguageChoice(reg, o);
    if (o.SaveSettingsWhenExit) {
        saveRows(reg, o, savedWhenAsked);
        SaveFontToReg(reg, FontValue, o.DefFont);
        SavePrintSettings(printerKey(), PrintSettings());
    }
    reg.closeKey();
    // The history is saved after the key is closed; SaveDBPool opens its own DBPool subkey and
    // takes MaxDBHistoryList as its limit.
    return SaveDBPool(AppRegKey(), o.SavePassword, o.MaxDBHistoryList);
}
