#pragma once

#include "UpgradeContext.h"

// The upgrade steps as data: each step's version, whether it shows the progress window, its work inside the
// step's transaction, and what follows its commit.

enum class TAfterCommit {
    None,
    Role,        // the product's role with its rights; the server's refusal to make it is shown
    RoleQuietly, // the same, the refusal dropped
};

struct TUpgradeStep {
    const char* Version;
    bool ProgressWindow;
    void (*Work)(TStepContext& ctx);
    TAfterCommit After;
};

// Every step, in the order they run.
const QList<TUpgradeStep>& UpgradeStepTable();

// The row work of single steps (UpgradeData.cpp). Values are bound, and each loop runs one prepared statement.

// 4.9: documents.acc from the old attachment list.
void CountAttachments(TStepContext& ctx);
// 5.0: the content of every rich-text document (kind 0) decompressed and compressed again at level 6, its bytes
// unchanged. A content that cannot be decompressed fails the step, naming the document.
void RecompressRichTexts(TStepContext& ctx);
// 5.2: the old attachment tables into the new ones, row by row and column by column in order (BatchMove). A row
// that cannot be copied fails the step, naming the row.
void CopyRows(TStepContext& ctx, const QString& source, const QString& destination);
// 7.1: the old date-times into the integer dates and times.
void ConvertDates(TStepContext& ctx);
// 7.5: flevel of every folder reached from the root or a system folder; the others are moved to the top.
void ComputeFolderDepths(TStepContext& ctx);
// 8.06: folder kind 91 for the whole subtree of system folder 18.
void MarkFolder18Subtree(TStepContext& ctx);
// 10.0: an 18-character key for every document, never one given already.
void GiveDocumentKeys(TStepContext& ctx);
