#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// How the console's windows carry the texts of the forms language files. One component (a widget or an action,
// named by its objectName) may have:
//   Caption            the text of a button, check box, radio button, label, group box, tab page, menu or action
//   Hint               the tool tip of a component whose hints are shown (actions always; widgets that have a tool
//                      tip or the property "showHint")
//   Items[n]           the lines of a combo box or list, the boxes of a check group
//   Column[n].Caption  the column titles of a tree or table
//   EditLabel.Caption  the caption of a labelled edit
// Reading and writing go through the same functions, so that what a template writes is what applying reads.
namespace LanWidgets {

// The components of a window in creation order: named widgets and actions below it, without the toolkit's own
// parts (names beginning with "qt_").
QList<QObject*> components(const QWidget* window);

// The "tag" property; 0 when absent.
int tag(const QObject* component);

// One text of a component: its key in the window's section (component name + suffix), its current text, and how
// to replace it. Captions "lblappname" and "-" (product-name labels, separators) are never listed.
struct TextSlot {
    QString key;
    QString text;
    std::function<void(const QString&)> set;
};
QList<TextSlot> textSlots(QObject* component);

} // namespace LanWidgets
