/*
 * Reads the external editors from the settings. Under rootKey it opens key\Editors, reads
 * EditorsCount indexed entries (Name[i], EditorType[i] and so on) and keeps only those whose
 * command is not blank.
 */
#include "EditorFunc.h"

#include "support/RegValues.h"

TEditorRecordArr LoadEditorList(const QString& rootKey, const QString& key) {
    TEditorRecordArr list;
    Registry reg;
    reg.setRootKey(rootKey);
    if (!reg.openKey(key + QStringLiteral("\\Editors"), true))
        return list;
    const int count = ReadIntDef(reg, QStringLiteral("EditorsCount"), 0, true);
    for (int i = 0; i < count; ++i) {
        auto str = [&](const char* format) { return ReadStrDef(reg, QString::asprintf(format, i), QString(), true); };
        TEditorRecord e;
        e.Name = str("Name[%d]");
        const int type = ReadIntDef(reg, QString::asprintf("EditorType[%d]", i), 1, true);
        // A stored type outside EDTAll to EDTFile falls back to 1.
        e.EditorType = TEditorType((type < EDTAll || type > EDTFile) ? 1 : type);
        e.CommandStr = str("CommandStr[%d]");
        e.KeyName = str("KeyName[%d]");
        e.FileExt = str("FileExt[%d]");
        if (!e.CommandStr.trimmed().isEmpty())
            list.append(e);
    }
    return list;
}
