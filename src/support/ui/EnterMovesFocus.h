#pragma once

#include <QObject>

class QWidget;

// Enter in a watched control goes no further and moves the focus to the next control in tab order, as the dialogs'
// users expect when they fill one field after another. Drop-down lists that are open keep Enter for their choice.
class TEnterMovesFocus : public QObject {
    Q_OBJECT
public:
    // Watches the controls; the filter belongs to the first one's window.
    static void install(const QList<QWidget*>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
