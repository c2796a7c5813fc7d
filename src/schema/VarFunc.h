#pragma once

#include "db/ConnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The database's variables (the rows of dbinfo): their value types, the checks of edited values, and the save of an
// edited variable list. Used by the variable editor and by the command line alike.

// Value type codes (TVarInfo::VType).
enum TVarType : quint8 {
    vtInteger = 0,      // an integer, edited in a plain edit box
    vtString = 1,       // a text, edited in a plain edit box
    vtMemo = 2,         // a text, edited in a drop-down box holding the value
    vtDate = 3,         // a date in the short date format, edited with a date picker
    vtIntegerList = 10, // an integer, edited in an empty drop-down box
    vtStringList = 11,  // a text, edited in a drop-down box offering "Standard", "Additional", "Win32"
    vtNone = 255,       // not editable
};

// How a value of a type is edited.
enum class TVarEditorKind { None, LineEdit, ComboBox, DatePicker };
TVarEditorKind VarEditorKind(quint8 vtype);
// The entries of a type's drop-down box for the value (none for the types edited otherwise).
QStringList VarEditorItems(quint8 vtype, const QString& value);

// The name of a type as the editor shows it: the Chinese name for OEM code page 936, the English one otherwise;
// empty for a code that is not a type.
QString VarTypeName(quint8 vtype, int oemCodePage);
// The same for this system's OEM code page.
QString VarTypeName(quint8 vtype);

// The check that a value must pass before it is saved: the integer types take an optional sign and decimal
// digits within the 32-bit range, nothing else; the other types take any text.
bool CheckVarValue(quint8 vtype, const QString& value);
// The short date format in which date variables are read and written: the locale's, with four-digit years.
QString VarDateFormat();

// The number of lines of a variable list that are marked changed.
int CountChangedVars(const QStringList& varList);
// The variables of a list, in list order.
QList<TVarInfo> VarInfosOf(const QStringList& varList);

// Writes the value of every line marked changed, in list order, in one transaction ("update dbinfo set vvalue=?
// where id=?", the value bound), then makes the list the connection's VarList, changed marks included.
// A value longer than the column is refused before anything is written; on MariaDB the session runs in strict mode
// for the save, so the server refuses it rather than cutting it. Any error rolls back, leaves VarList as it was and
// propagates as EDatabaseError.
void SaveVarList(TConnInfo& c, const QStringList& varList);

// The outcome of setting one variable outside the editor.
enum class TSetVarResult {
    Saved,        // the new value is in the database and in VarList
    Unchanged,    // the variable already had the value; nothing was written
    NotFound,     // no variable of that name
    ReadOnly,     // the variable is read-only
    NotEditable,  // the variable's type has no editor
    InvalidValue, // the value fails its type's check
};
// Sets the value of the connection's variable of that name (letter case aside) with the editor's rules, and saves
// the connection's list as SaveVarList does. Database errors propagate as EDatabaseError.
TSetVarResult SetDatabaseVar(TConnInfo& c, const QString& name, const QString& value);
