/*
 * An event filter, parented to the window so that it is freed with it, swallows Return and Enter
 * in watched controls and moves the focus instead.
 */
#include "EnterMovesFocus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

void TEnterMovesFocus::install(const QList<QWidget*>& controls) {
    if (controls.isEmpty())
        return;
    auto* filter = new TEnterMovesFocus(controls.first()->window());
    for (QWidget* control : controls)
        control->installEventFilter(filter);
}

bool TEnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // An open combo popup lets the key through so that it picks the highlighted item.
    if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* next = widget->nextInFocusChain();
    // Skips disabled, hidden or non-tab widgets; a full loop ends on the widget itself, which then
    // keeps the focus.
    while (next && next != widget && !(next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    if (next)
        next->setFocus(Qt::TabFocusReason);
    return true;
}
