// The five permission boxes: what they show for each level, what they give back, and that only one is ever checked.
#include "permissions/ui/QxCheckGroupFunc.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using L = TQXLevel;

class QxCheckGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        group.setItems({"Full Control", "Edit", "Edit(Memo)", "Read", "List"});
        group.setColumns(3);
    }
    QList<bool> marks() const {
        QList<bool> out;
        for (int i = 0; i < group.count(); ++i)
            out.append(group.isChecked(i));
        return out;
    }
    TMyCheckGroup group;
    QCheckBox inherited;
};

TEST_F(QxCheckGroupTest, EachLevelShowsItsBoxAndReadsBack) {
    const std::tuple<L, int, L> cases[] = {
        {L::QxFull, 0, L::QxFull},       {L::QxEdit, 1, L::QxEdit}, {L::QxEditMemo, 2, L::QxEditMemo},
        {L::QxRead, 3, L::QxRead},       {L::QxList, 4, L::QxList}, {L::QxNone, -1, L::QxNone},
        {L::QxInherited, -1, L::QxNone}, {L::Qx5, -1, L::QxNone},   {L::Qx7, -1, L::QxNone},
    };
    for (const auto& [level, box, readBack] : cases) {
        SCOPED_TRACE(QxLevelName(level).toStdString());
        ShowQxInCheckGroup(group, inherited, false, level);
        QList<bool> expected(5, false);
        if (box >= 0)
            expected[box] = true;
        EXPECT_EQ(marks(), expected);
        EXPECT_EQ(GetQxFromCheckGroup(group), readBack);
        EXPECT_FALSE(inherited.isChecked());
        EXPECT_TRUE(group.box(0)->isEnabled());
    }
}

TEST_F(QxCheckGroupTest, AnInheritingFolderShowsItsLevelInBoxesThatCannotBeChanged) {
    ShowQxInCheckGroup(group, inherited, true, L::QxRead);
    EXPECT_TRUE(inherited.isChecked());
    EXPECT_EQ(GetQxFromCheckGroup(group), L::QxRead);
    for (int i = 0; i < group.count(); ++i)
        EXPECT_FALSE(group.box(i)->isEnabled()) << i;
    ShowQxInCheckGroup(group, inherited, false, L::QxRead);
    EXPECT_TRUE(group.box(4)->isEnabled());
}

// A click is reported with its box; the owner keeps one box checked, and unchecking it leaves the level none.
TEST_F(QxCheckGroupTest, AClickIsReportedAndOnlyOneBoxStaysChecked) {
    QObject::connect(&group, &TMyCheckGroup::itemChanged,
                     [this](int index, bool checked) { CheckOnlyOne(group, index, checked); });
    QSignalSpy clicks(&group, &TMyCheckGroup::itemChanged);
    group.show();
    ShowQxInCheckGroup(group, inherited, false, L::QxFull);
    EXPECT_EQ(clicks.count(), 0); // set from code: no report
    QTest::mouseClick(group.box(3), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0], (QList<QVariant>{3, true}));
    EXPECT_EQ(marks(), (QList<bool>{false, false, false, true, false}));
    EXPECT_EQ(GetQxFromCheckGroup(group), L::QxRead);
    QTest::mouseClick(group.box(3), Qt::LeftButton);
    EXPECT_EQ(GetQxFromCheckGroup(group), L::QxNone);
}

} // namespace

namespace {

// The inherited box keeps its mark through clicks and the space bar: only its owner, after asking, changes it.
TEST(MyCheckBoxTest, AClickIsReportedAndTheMarkStays) {
    TMyCheckBox box;
    box.show();
    QSignalSpy clicks(&box, &QCheckBox::clicked);
    QTest::mouseClick(&box, Qt::LeftButton);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(box.isChecked());
    box.setChecked(true);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.isChecked());
}

} // namespace
