/*
 * Edits the shared user options in a fixed-size dialog. Each showing reloads the controls from the
 * options and the current theme, so a cancelled edit leaves nothing behind for the next opening.
 * OK copies the controls back into the options, clears the general cancel flag and accepts. The
 * character-set list holds each charset's number as item data. Charset number 1 is tied to the
 * default box: checking the box selects that entry and locks the list.
 */
#include "pas_Options.h"

#include "ui_pas_Options.h"

#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/ui/ApplyLanguage.h"
#include "runtime/Startup.h"
#include "security/PasswordStore.h"
#include "support/ui/QtTheme.h"

TFrmOptions::TFrmOptions(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmOptions>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Each entry carries its charset number as item data; btnokClick reads the number back, not
    // the index.
    for (const TCharsetEntry& entry : CharsetList())
        ui->cbCharset->addItem(QLatin1String(entry.Name), entry.Number);
    // The login password is a secret: it is typed, never shown.
    ui->edtDefPwd->edit()->setEchoMode(QLineEdit::Password);
    connect(ui->cbDefaultCharSet, &QCheckBox::clicked, this, &TFrmOptions::cbDefaultCharSetClick);
    connect(ui->btnok, &QPushButton::clicked, this, &TFrmOptions::btnokClick);
    connect(ui->btncancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
    // The size is computed after the language is applied, so it fits the translated captions, and
    // it never shrinks below the designed size.
    setFixedSize(sizeHint().expandedTo(size()));
}

TFrmOptions::~TFrmOptions() = default;

void TFrmOptions::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    const TUserOptions& o = UserOptions();
    ui->cbSavesettingswhenexit->setChecked(o.SaveSettingsWhenExit);
    ui->cbAutoSetLanguage->setChecked(o.AutoSetLanguage);
    ui->cbShowLogo->setChecked(o.ShowLogo);
    ui->cbSavePrinterSettings->setChecked(o.AutoDetectPrinter);
    ui->cbCheckADO->setChecked(o.CheckAdo);
    // A stored number that is not in the list leaves no entry chosen, and btnokClick then keeps
    // that number.
    ui->cbCharset->setCurrentIndex(CharsetIndex(o.CharSet));
    ui->cbDefaultCharSet->setChecked(o.CharSet == 1);
    ui->cbCharset->setEnabled(o.CharSet != 1);
    ui->edtDefPwd->setText(o.DefPwd);
    // The text names where saved passwords are kept, and SavedPasswordsHome is asked afresh at
    // each showing.
    ui->lblPasswordStore->setText(
        SavedPasswordsHome() == PasswordHome::Keyring
            ? GetLanStr(QStringLiteral("PasswordsInKeyring"), QStringLiteral("in the desktop keyring"))
            : GetLanStr(QStringLiteral("PasswordsInSettings"),
                        QStringLiteral("enciphered in the settings file (no desktop "
                                       "keyring answers)")));
    QDialog::showEvent(event);
}

// Unchecking the box only unlocks the list; the chosen entry stays on the default until the user
// changes it.
void TFrmOptions::cbDefaultCharSetClick() {
    const bool useDefault = ui->cbDefaultCharSet->isChecked();
    ui->cbCharset->setEnabled(!useDefault);
    if (useDefault)
        ui->cbCharset->setCurrentIndex(CharsetIndex(1));
}

void TFrmOptions::btnokClick() {
    // Cleared only on OK; the cancel button rejects without touching the flag.
    GeneralVar().DialogCanceled = false;
    TUserOptions& o = UserOptions();
    o.SaveSettingsWhenExit = ui->cbSavesettingswhenexit->isChecked();
    o.AutoSetLanguage = ui->cbAutoSetLanguage->isChecked();
    o.ShowLogo = ui->cbShowLogo->isChecked();
    o.AutoDetectPrinter = ui->cbSavePrinterSettings->isChecked();
    o.CheckAdo = ui->cbCheckADO->isChecked();
    // With no entry chosen (a stored number that is not in the list) the stored number stays.
    if (ui->cbCharset->currentIndex() >= 0)
        o.CharSet = ui->cbCharset->currentData().toInt();
    // Blanks around the typed password are dropped before it is stored.
    o.DefPwd = ui->edtDefPwd->text().trimmed();
    accept();
}
