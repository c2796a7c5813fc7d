#pragma once

#include "db/ui/DatabaseChooser.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

// Finds the components of a window that holds the database chooser, and fills its boxes as a user would. A test
// fixture names its window.
class ChooserBoxes {
protected:
    virtual ~ChooserBoxes() = default;
    virtual QWidget* window() const = 0;

    template <class T> T* find(const char* name) const {
        T* w = window()->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TMyComboboxEx* serverBox() const { return find<TMyComboboxEx>("EdtServerName"); }
    TLabeledEdit* edit(const char* name) const { return find<TLabeledEdit>(name); }
    void click(const char* button) const { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void chooseType(TDatabaseChooser::TServerChoice choice) const {
        find<QComboBox>("cbServerType")->setCurrentIndex(choice);
    }
    QStringList listed() const {
        QStringList captions;
        for (int i = 0; i < serverBox()->count(); ++i)
            captions.append(serverBox()->itemText(i));
        return captions;
    }
    // The components that Tab visits, from the type box round to it again; a box's inner editor counts as the box.
    QStringList tabOrder() const {
        QStringList names;
        QWidget* const start = find<QComboBox>("cbServerType");
        QWidget* w = start;
        do {
            QString name = w->objectName();
            if ((name.isEmpty() || name.startsWith("qt_")) && w->parentWidget())
                name = w->parentWidget()->objectName();
            if ((w->focusPolicy() & Qt::TabFocus) && !name.isEmpty() && (names.isEmpty() || names.last() != name))
                names.append(name);
            w = w->nextInFocusChain();
        } while (w != start);
        return names;
    }
    // Chooses SQLite files and types the path.
    void enterFile(const QString& file) const {
        chooseType(TDatabaseChooser::scSQLiteFile);
        serverBox()->setEditText(file);
    }
    // Chooses the type and types the database's server, name, login, password and the port as given.
    void enterServer(TDatabaseChooser::TServerChoice choice, const TDBInfo& d, const QString& port) const {
        chooseType(choice);
        serverBox()->setEditText(d.ServerName);
        edit("EdtDBName")->setText(d.DBName);
        edit("EdtUserName")->setText(d.UserName);
        edit("edtPort")->setText(port);
        edit("Edtpassword")->setText(d.UserPassword);
    }
};
