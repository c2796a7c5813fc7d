#pragma once

// A product database on a real engine with folders and permission rows written straight into it, and the tree's
// shape as text, for the folder tree and permission tests.
#include "common/DbTestEnv.h"
#include "permissions/FolderTree.h"
#include "permissions/QxReport.h"

#include <QStringList>

class FolderTestEnv : public DbTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder row: visible unless said otherwise, its name stored exactly as given.
    void addFolder(qint32 id, qint32 parent, const QString& name, bool visible = true);
    void addQx(qint32 userId, qint32 folderId, int level);
    // Leaves only the root (and, with keepSystem, the system folders the creation wrote).
    void removeFolders(bool keepSystem);
    int count(const QString& from, const QVariantList& params = {});
    // Runs a statement outside the code under test.
    void exec(const QString& sql, const QVariantList& params = {});

    TConnInfoPtr c;
};

// The folders and users of common/FolderFixture.h, with names of their own for the system folders and the group,
// and their tree loaded:
//   0 Library: 22 Alpha > 23 Child (inherits); 21 beta > 27 Empty, 26 Holder;  19 Drafts;  20 Bin
// ann (1) and bob (2) in the group Staff: ann reads the root, edits Alpha, has full control on Empty; bob reads Alpha
// and lists Empty.
class QxReportTestEnv : public FolderTestEnv {
protected:
    void SetUp() override;
    void reload();
    // The report, which the test expects to be made.
    TQxReport makeReport(TQxReportKind kind, qint32 id);

    TFolderTree tree;
};

// The tree in its order, one entry per node: its id, indented by two blanks per depth.
QStringList TreeShape(const TFolderTree& tree);
