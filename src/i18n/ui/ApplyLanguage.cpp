/*
 * Prepares each window for the current language and writes translator templates. Three
 * function-local statics carry the shared state: the main window (a QPointer, so it reads null
 * once that window is destroyed), whether it has been shown, and the source of the forms language.
 * ApplyLanguage sets the font and places the window. It then assigns the default and cancel
 * buttons and fills every text slot that LanWidgets lists from the window's section of the forms
 * file. GenerateLanguageFile walks the same slots to write them. PlaceDialog must run before
 * ApplyLanguage, because placement reads the tag during that call.
 */
#include "ApplyLanguage.h"

#include "ErrorTexts.h"
#include "LanWidgets.h"
#include "i18n/LanStr.h"
#include "i18n/LanTemplate.h"
#include "i18n/MsgBox.h"
#include "i18n/ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <utility>

namespace {

QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}

bool& mainFormReady() {
    static bool ready = false;
    return ready;
}

TFormsLanguageSource& formsLanguageSource() {
    static TFormsLanguageSource source;
    return source;
}

// Names compare without regard to case; these two windows are neither moved by place nor given a
// title from the file.
bool isFrameWindow(const QWidget* window) {
    return window->objectName().compare(QLatin1String("mainform"), Qt::CaseInsensitive) == 0 ||
           window->objectName().compare(QLatin1String("frmdragdrop"), Qt::CaseInsensitive) == 0;
}

bool nameIsOneOf(const QObject* o, const char* a, const char* b) {
    return o->objectName().compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
           o->objectName().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

void place(QWidget* window) {
    // A minimized or maximized window keeps the geometry of its state.
    if (isFrameWindow(window) || window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    QRect area;
    // Tag 9 centres on the primary screen's free area. Otherwise the window centres on the main
    // window, but only while it is not yet visible and is not the main window itself. In every
    // other case the area stays invalid and nothing moves.
    if (LanWidgets::tag(window) == 9) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    } else if (!window->isVisible() && mainForm() && mainForm() != window) {
        area = mainForm()->frameGeometry();
    }
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// Escape presses the window's cancel button.
void setCancelButton(QWidget* window, QPushButton* button) {
    // Reusing the shortcut found by its name keeps a second call from adding another Escape
    // shortcut. The disconnect below drops the earlier button's handler, so Escape clicks only the
    // latest cancel button.
    auto* shortcut = window->findChild<QShortcut*>(QStringLiteral("qt_cancelshortcut"));
    if (!shortcut) {
        shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        shortcut->setObjectName(QStringLiteral("qt_cancelshortcut"));
    }
    QObject::disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
    // The button is the connection's context, so the connection ends with the button; a disabled
    // or hidden button is not clicked.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

void assignButtonRoles(QWidget* window, QObject* component) {
    auto* button = qobject_cast<QPushButton*>(component);
    if (!button)
        return;
    // Roles are cleared first, so only a button named btnOK or btnSearch ends up default, whatever
    // it was set to before.
    button->setDefault(false);
    button->setAutoDefault(false);
    if (nameIsOneOf(button, "btnOK", "btnSearch")) {
        button->setDefault(true);
        button->setAutoDefault(true);
    }
    if (nameIsOneOf(button, "btnCancel", "btnClose"))
        setCancelButton(window, button);
}

void applyTexts(QObject* c, const ProfileFile& file, const QString& section) {
    // The component's current text is the default for a key the file lacks, and it passes through
    // DecodeLanText as well.
    for (const LanWidgets::TextSlot& slot : LanWidgets::textSlots(c))
        slot.set(DecodeLanText(file.readString(section, slot.key, slot.text)));
}

} // namespace

void SetMainForm(QWidget* form) { mainForm() = form; }

QWidget* MainForm() { return mainForm(); }

void SetMainFormReady(bool ready) { mainFormReady() = ready; }

// Stored as the dynamic property that LanWidgets::tag reads back.
void PlaceDialog(QWidget* dialog) { dialog->setProperty("tag", mainFormReady() ? 0 : 9); }

TFormsLanguageSource SetFormsLanguageSource(TFormsLanguageSource source) {
    return std::exchange(formsLanguageSource(), std::move(source));
}

// With no source installed: no file, no font and character set -1.
TFormsLanguage FormsLanguage() { return formsLanguageSource() ? formsLanguageSource()() : TFormsLanguage{}; }

void ApplyFormsLanguage(QWidget* window) {
    const TFormsLanguage language = FormsLanguage();
    ApplyLanguage(window, language.FormsFile, language.DefFont, language.CharSet);
}

void ApplyLanguage(QWidget* window, const QString& formsFile, const std::optional<QFont>& defFont, int charset) {
    if (defFont)
        window->setFont(*defFont);
    place(window);
    if (charset != -1)
        window->setProperty("charSet", charset);

    // Without the file, the font, placement and button roles still apply. The ProfileFile then
    // gets an empty path and reads nothing.
    const bool haveFile = QFileInfo(formsFile).isFile();
    const ProfileFile file(haveFile ? formsFile : QString());
    const QString section = window->objectName();
    if (haveFile && !isFrameWindow(window)) {
        window->setWindowTitle(
            DecodeLanText(file.readString(section, section + QStringLiteral(".Caption"), window->windowTitle())));
    }
    for (QObject* c : LanWidgets::components(window)) {
        // Roles come before the tag check, so a component tagged -1 still gets them but no
        // character set or texts.
        assignButtonRoles(window, c);
        if (LanWidgets::tag(c) == -1)
            continue;
        // Only widgets take the property; actions are skipped.
        if (charset != -1 && c->isWidgetType())
            c->setProperty("charSet", charset);
        if (haveFile)
            applyTexts(c, file, section);
    }
}

void GenerateLanguageFile(QWidget* window, const QString& formsFile, const QString& tag) {
    const QString folder = QFileInfo(formsFile).absolutePath();
    // QDir::mkdir makes only the last level, so the parent folder must already exist.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        ShowErrorMsg(CreateDirErrorText(folder));
        return;
    }
    // An existing file is read first, so texts already in it are kept. The Info keys below are
    // overwritten on each call.
    ProfileFile file(formsFile);
    const QString info = QStringLiteral("Info");
    if (!tag.isEmpty())
        file.writeString(info, QStringLiteral("AppToke"), tag);
    file.writeString(info, QStringLiteral("Language"), QStringLiteral("English (US)"));
    file.writeString(info, QStringLiteral("Translator"), QStringLiteral("Qir Paperwell team"));
    file.writeString(info, QStringLiteral("Codepage"), QStringLiteral("437"));
    file.writeString(info, QStringLiteral("DefFontName"), QStringLiteral("Verdana"));
    file.writeString(info, QStringLiteral("DefFontSize"), QStringLiteral("9"));
    file.writeString(info, QStringLiteral("MultiByte"), QStringLiteral("0"));
    file.writeString(info, QStringLiteral("sample"), QStringLiteral("esample.qpw"));

    const QString section = window->objectName();
    // An exact, lower-case comparison, unlike the one in isFrameWindow.
    if (section != QLatin1String("mainform"))
        WriteIniIfEmpty(file, section, section + QStringLiteral(".Caption"), window->windowTitle());
    for (QObject* c : LanWidgets::components(window)) {
        // Components tagged -1 are left out here, as in ApplyLanguage.
        if (LanWidgets::tag(c) == -1)
            continue;
        for (const LanWidgets::TextSlot& slot : LanWidgets::textSlots(c))
            WriteIniIfEmpty(file, section, slot.key, EncodeCrText(slot.text));
    }
    file.save();
}
