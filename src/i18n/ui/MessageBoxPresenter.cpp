/*
 * Turns the console's message requests into modal Qt message boxes and turns the button pressed
 * back into a console answer. InstallMessageBoxPresenter registers showModal through
 * SetMsgPresenter. For each request, showModal maps the icon, the button set and the default
 * button to their Qt values, shows the box over the active window and maps the result of exec
 * back. A result that matches none of the four standard buttons becomes the escape answer.
 */
#include "MessageBoxPresenter.h"

#include "i18n/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// Information, and any value that leaves the switch, ends at the Information icon below it.
QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

QMessageBox::StandardButtons toButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toButton(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    case MsgAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Any other result becomes escapeAnswer, for example a result of 0 when the box is closed with
// YesNo buttons becomes No.
MsgAnswer fromButton(int button, MsgAnswer escapeAnswer) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return escapeAnswer;
    }
}

MsgAnswer showModal(const MsgRequest& request) {
    QMessageBox box(toIcon(request.icon), request.caption, request.text, toButtons(request.buttons),
                    QApplication::activeWindow());
    box.setDefaultButton(toButton(request.defaultButton));
    // The console's other buttons carry no icons; a desktop style would give these theirs.
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    // A YesNo box has no Cancel button, so No answers for a box that was escaped; every other
    // button set answers Cancel.
    const MsgAnswer escapeAnswer = request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    return fromButton(box.exec(), escapeAnswer);
}

} // namespace

void InstallMessageBoxPresenter() { SetMsgPresenter(showModal); }
