#pragma once

#include <QList>
#include <QString>

#include <optional>

// The permission levels of table qx. The ordinals are the stored integers: 5 to 7 are never written by the console
// and only keep QxInherited at 8 and QxFull at 9.
enum class TQXLevel : quint8 {
    QxNone = 0,
    QxList = 1,
    QxRead = 2,
    QxEditMemo = 3,
    QxEdit = 4,
    Qx5 = 5,
    Qx6 = 6,
    Qx7 = 7,
    QxInherited = 8,
    QxFull = 9,
};

// The user id of a folder's inheritance marker row (its level is QxInherited).
inline constexpr qint32 QxMarkerUserID = -1;

// Whether a folder carries its own rights or inherits those of its parent.
enum class TFolderProperty { FPNone, FPInherited };

// One loaded row of qx.
struct TQxInfo {
    qint32 FolderID = 0;
    TQXLevel Qx = TQXLevel::QxNone;
};
using TQxInfoArr = QList<TQxInfo>;

// One user's entry in a folder's permission list.
struct TQxFolder {
    qint32 UserID = 0;
    QString UserName;
    TQXLevel Qx = TQXLevel::QxNone;
};

// The level a stored integer stands for; nothing for integers outside 0 to 9.
std::optional<TQXLevel> QxLevelFromInt(int stored);

// The levels' names on the command line and in reports: none, list, read, editmemo, edit, qx5, qx6, qx7, inherited,
// full.
QString QxLevelName(TQXLevel level);
// A level by its name (letter case aside) or its number; nothing for anything else.
std::optional<TQXLevel> QxLevelFromText(const QString& text);
