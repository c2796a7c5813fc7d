/*
 * Maps each kind of component to the texts a forms file can hold for it: a caption, a hint,
 * numbered items, numbered column titles and a labeled edit's label. For each kind, a reader
 * returns the current text, or nullopt when the kind has no such text, and a writer sets it.
 * textSlots pairs each text present with a key built from the component's object name and a
 * closure that sets it. ApplyLanguage reads through these slots and GenerateLanguageFile writes
 * them. components decides which children of a window are offered at all.
 */
#include "LanWidgets.h"

#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// A page of a tab widget: its caption is the tab's text.
std::pair<QTabWidget*, int> tabOf(const QObject* component) {
    // The chain checked is page, then the stack that holds it, then the tab widget that holds the
    // stack.
    const auto* page = qobject_cast<const QWidget*>(component);
    if (!page || !page->parentWidget())
        return {nullptr, -1};
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs ? std::pair{tabs, tabs->indexOf(const_cast<QWidget*>(page))} : std::pair{nullptr, -1};
}

// The primitive reads and writes of each slot.

std::optional<QString> caption(const QObject* component) {
    // A separator reports "-", which isFixedCaption rejects, so a separator gets neither a caption
    // nor a hint key.
    if (const auto* a = qobject_cast<const QAction*>(component))
        return a->isSeparator() ? QStringLiteral("-") : a->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(component))
        return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(component))
        return l->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(component))
        return g->title();
    if (const auto* m = qobject_cast<const QMenu*>(component))
        return m->title();
    // Checked last, so a button or label that is itself a tab page reports its own text.
    if (auto [tabs, index] = tabOf(component); tabs && index >= 0)
        return tabs->tabText(index);
    return std::nullopt;
}

void setCaption(QObject* component, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(component))
        a->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(component))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(component))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(component))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(component))
        m->setTitle(text);
    else if (auto [tabs, index] = tabOf(component); tabs && index >= 0)
        tabs->setTabText(index, text);
}

// Every action has a hint slot. A widget has one only with a tool tip or a true "showHint"
// property, so most widgets add no hint key.
bool hintsShown(const QObject* component) {
    if (qobject_cast<const QAction*>(component))
        return true;
    const auto* w = qobject_cast<const QWidget*>(component);
    return w && (!w->toolTip().isEmpty() || w->property("showHint").toBool());
}

QString hint(const QObject* component) {
    // An action's hint is read from its status tip, the first of the two texts setHint writes.
    if (const auto* a = qobject_cast<const QAction*>(component))
        return a->statusTip();
    const auto* w = qobject_cast<const QWidget*>(component);
    return w ? w->toolTip() : QString();
}

void setHint(QObject* component, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(component)) {
        // An action's hint shows as its tool tip and in the status bar.
        a->setStatusTip(text);
        a->setToolTip(text);
    } else if (auto* w = qobject_cast<QWidget*>(component)) {
        w->setToolTip(text);
    }
}

// An empty combo or list gives an empty list and so adds no slots.
std::optional<QStringList> items(const QObject* component) {
    QStringList lines;
    if (const auto* c = qobject_cast<const QComboBox*>(component)) {
        for (int i = 0; i < c->count(); ++i)
            lines.append(c->itemText(i));
        return lines;
    }
    if (const auto* l = qobject_cast<const QListWidget*>(component)) {
        for (int i = 0; i < l->count(); ++i)
            lines.append(l->item(i)->text());
        return lines;
    }
    if (const auto* g = qobject_cast<const TMyCheckGroup*>(component))
        return g->items();
    return std::nullopt;
}

void setItem(QObject* component, int n, const QString& text) {
    // An index past the count is ignored, so a setter kept for an item that has since been removed
    // does nothing.
    if (auto* c = qobject_cast<QComboBox*>(component); c && n < c->count())
        c->setItemText(n, text);
    else if (auto* l = qobject_cast<QListWidget*>(component); l && n < l->count())
        l->item(n)->setText(text);
    else if (auto* g = qobject_cast<TMyCheckGroup*>(component); g && n < g->count())
        g->box(n)->setText(text);
}

std::optional<QStringList> columns(const QObject* component) {
    QStringList titles;
    if (const auto* t = qobject_cast<const QTreeWidget*>(component)) {
        for (int i = 0; i < t->columnCount(); ++i)
            titles.append(t->headerItem()->text(i));
        return titles;
    }
    if (const auto* t = qobject_cast<const QTableWidget*>(component)) {
        // A column without a header item reads as an empty title.
        for (int i = 0; i < t->columnCount(); ++i)
            titles.append(t->horizontalHeaderItem(i) ? t->horizontalHeaderItem(i)->text() : QString());
        return titles;
    }
    // A table over a model of its own: the model's column headers.
    if (const auto* v = qobject_cast<const QTableView*>(component); v && v->model()) {
        for (int i = 0; i < v->model()->columnCount(); ++i)
            titles.append(v->model()->headerData(i, Qt::Horizontal).toString());
        return titles;
    }
    return std::nullopt;
}

void setColumn(QObject* component, int n, const QString& text) {
    if (auto* t = qobject_cast<QTreeWidget*>(component); t && n < t->columnCount()) {
        t->headerItem()->setText(n, text);
    } else if (auto* t = qobject_cast<QTableWidget*>(component); t && n < t->columnCount()) {
        // A header item is created on first write, so a column that had none can still take a
        // title.
        if (!t->horizontalHeaderItem(n))
            t->setHorizontalHeaderItem(n, new QTableWidgetItem);
        t->horizontalHeaderItem(n)->setText(text);
    } else if (auto* v = qobject_cast<QTableView*>(component); v && v->model() && n < v->model()->columnCount()) {
        // Whether the title is kept is up to the model; setHeaderData returns false for a model
        // that keeps no headers.
        v->model()->setHeaderData(n, Qt::Horizontal, text);
    }
}

std::optional<QString> editLabel(const QObject* component) {
    if (const auto* e = qobject_cast<const TLabeledEdit*>(component))
        return e->labelText();
    return std::nullopt;
}

void setEditLabel(QObject* component, const QString& text) {
    if (auto* e = qobject_cast<TLabeledEdit*>(component))
        e->setLabelText(text);
}

// Texts equal to these two are neither translated nor written.
bool isFixedCaption(const QString& caption) {
    return caption == QLatin1String("lblappname") || caption == QLatin1String("-");
}

} // namespace

namespace LanWidgets {

// A component without the dynamic property "tag" reads as 0.
int tag(const QObject* component) { return component->property("tag").toInt(); }

QList<QObject*> components(const QWidget* window) {
    QList<QObject*> out;
    // findChildren searches the whole tree, so components nested in containers are included.
    for (QObject* o : window->findChildren<QObject*>()) {
        const QString name = o->objectName();
        // Unnamed objects and Qt's internal ones (prefix "qt_") are skipped, and of the rest only
        // widgets and actions are kept, so layouts give no keys.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (o->isWidgetType() || qobject_cast<QAction*>(o))
            out.append(o);
    }
    return out;
}

QList<TextSlot> textSlots(QObject* c) {
    QList<TextSlot> out;
    const QString name = c->objectName();
    const std::optional<QString> cap = caption(c);
    if (cap && !isFixedCaption(*cap))
        out.append({name + QStringLiteral(".Caption"), *cap, [c](const QString& t) { setCaption(c, t); }});
    // A component without a caption is tested against an empty string here, so it can still have a
    // hint.
    if (hintsShown(c) && !isFixedCaption(cap.value_or(QString())))
        out.append({name + QStringLiteral(".Hint"), hint(c), [c](const QString& t) { setHint(c, t); }});
    if (const auto lines = items(c))
        for (int n = 0; n < lines->size(); ++n)
            out.append({name + QStringLiteral(".Items[%1]").arg(n), lines->at(n),
                        [c, n](const QString& t) { setItem(c, n, t); }});
    if (const auto titles = columns(c))
        for (int n = 0; n < titles->size(); ++n)
            out.append({name + QStringLiteral(".Column[%1].Caption").arg(n), titles->at(n),
                        [c, n](const QString& t) { setColumn(c, n, t); }});
    if (const auto label = editLabel(c))
        out.append(
            {name + QStringLiteral(".EditLabel.Caption"), *label, [c](const QString& t) { setEditLabel(c, t); }});
    return out;
}

} // namespace LanWidgets
