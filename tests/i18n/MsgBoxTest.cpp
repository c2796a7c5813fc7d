/*
 * Checks the message functions through a MsgRecorder. The recorder collects each box as a record
 * of icon, caption, text, buttons, default button and details. It also lets a test choose the next
 * answer; without a chosen answer, a confirmation takes its default button. Captions come from the
 * loaded language table and fall back to defaults chosen by the code page in QPW_OEM_CODEPAGE.
 * With a null presenter, boxes are written to standard error instead. ShowCommandResult turns a
 * TCommandResult into one box for each message.
 */
#include "i18n/MsgBox.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "support/CommandResult.h"

namespace {

// An English system with a language loaded whose table has no captions: the captions are the English defaults.
class MsgBoxTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // The code page is set before the language table, so the defaults are the English ones.
        setEnv("QPW_OEM_CODEPAGE", "437");
        SetLanguageStrs({});
    }
    void TearDown() override {
        // Clears any table a test loaded, so its captions do not reach the next test.
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
};

TEST_F(MsgBoxTest, EachBoxHasItsIconCaptionAndButton) {
    // Collects the boxes shown below, in order.
    MsgRecorder boxes;
    ShowInfoMsg("i");
    ShowWarningMsg("w");
    ShowErrorMsg("e");
    // ASSERT stops the test here, so the indexing below stays in range.
    ASSERT_EQ(boxes.boxes().size(), 3);
    const MsgIcon icons[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Error};
    const char* captions[] = {"Information", "Warning", "Error"};
    const char* texts[] = {"i", "w", "e"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.boxes()[i].icon, icons[i]);
        EXPECT_EQ(boxes.boxes()[i].caption, captions[i]);
        EXPECT_EQ(boxes.boxes()[i].text, texts[i]);
        EXPECT_EQ(boxes.boxes()[i].buttons, MsgButtons::Ok);
    }
}

TEST_F(MsgBoxTest, ConfirmDefaultsToCancelUnlessAsked) {
    MsgRecorder boxes;
    // No answer is chosen, so the default decides: Cancel gives false here, and OK gives true for
    // the call with true.
    EXPECT_FALSE(ConfirmMsg("Delete?")); // answered with the default button
    EXPECT_TRUE(ConfirmMsg("Delete?", true));
    // answerNext overrides the default for the next box only. OK on a box whose default is Cancel
    // gives true, and Cancel on a box whose default is OK gives false.
    boxes.answerNext(MsgAnswer::Ok);
    EXPECT_TRUE(ConfirmMsg("Delete?"));
    boxes.answerNext(MsgAnswer::Cancel);
    EXPECT_FALSE(ConfirmMsg("Delete?", true));
    // Boxes answered through answerNext are recorded like any other, which makes four in all.
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_EQ(boxes.boxes()[0].defaultButton, MsgAnswer::Cancel);
    EXPECT_EQ(boxes.boxes()[1].defaultButton, MsgAnswer::Ok);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes.boxes()[0].caption, "Information");
}

// A shared command's result as the windows show it: each message a box of its kind, in order, the database's message
// apart behind an error box's details; true exactly when the command was done.
TEST_F(MsgBoxTest, ACommandsResultIsShownAsItsBoxesInOrder) {
    TCommandResult result;
    result.tell(TMessageKind::Notice, "The role was there.");
    result.tell(TMessageKind::Warning, "Careful.");
    // The failure comes last, so its Error box is the third record. Its text is the first
    // argument.
    result.fail("Could not save.", "disk full", "disk full");
    MsgRecorder boxes;
    // The result is false because the command failed, even though two messages before the failure
    // were shown.
    EXPECT_FALSE(ShowCommandResult(result));
    ASSERT_EQ(boxes.boxes().size(), 3);
    const MsgIcon icons[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Error};
    const char* captions[] = {"Information", "Warning", "Error"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.boxes()[i].icon, icons[i]);
        EXPECT_EQ(boxes.boxes()[i].caption, captions[i]);
        EXPECT_EQ(boxes.boxes()[i].buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(boxes.texts(), (QStringList{"The role was there.", "Careful.", "Could not save."}));
    // The database's message sits apart in details and is not part of the text.
    EXPECT_EQ(boxes.boxes()[2].details, "disk full");

    TCommandResult done;
    done.tell(TMessageKind::Notice, "Created.");
    // A result with only a notice counts as done and shows its one box.
    EXPECT_TRUE(ShowCommandResult(done));
    TCommandResult cancelled;
    cancelled.cancel();
    EXPECT_FALSE(ShowCommandResult(cancelled));
    EXPECT_EQ(boxes.texts().last(), "Created."); // a cancelled command says nothing
    // Three from the first result plus "Created." make four; the cancelled result added none.
    EXPECT_EQ(boxes.boxes().size(), 4);
}

TEST_F(MsgBoxTest, TextsAreCutTo255Characters) {
    MsgRecorder boxes;
    // 200 'a' followed by 100 'b', so the first 255 characters are all the a's and 55 b's.
    const QString text = QString(200, 'a') + QString(100, 'b');
    ShowErrorMsg(text);
    // Confirmations are cut to 255 characters as well.
    ConfirmMsg(text);
    // A text of exactly 255 characters is left whole.
    ShowInfoMsg(QString(255, 'c'));
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[0].text, text.left(255));
    EXPECT_EQ(boxes.boxes()[1].text, text.left(255));
    EXPECT_EQ(boxes.boxes()[2].text.size(), 255);
}

TEST_F(MsgBoxTest, WithoutAWindowBoxesGoToStandardError) {
    // The presenter in place is taken out and kept, so the messages below go to standard error
    // until it is set back.
    const MsgPresenter windows = SetMsgPresenter(nullptr);
    ::testing::internal::CaptureStderr();
    ShowErrorMsg("Cannot open the database.");
    const bool confirmed = ConfirmMsg("Drop it?");
    // Capture ends before the presenter is restored, so the output holds only these two messages.
    const std::string out = ::testing::internal::GetCapturedStderr();
    SetMsgPresenter(windows);
    EXPECT_NE(out.find("Error: Cannot open the database."), std::string::npos) << out;
    EXPECT_NE(out.find("Drop it?"), std::string::npos) << out;
    // Nobody answers on standard error, so ConfirmMsg takes its default button.
    EXPECT_FALSE(confirmed); // the default button, Cancel
}

// The driver's text is never cut and follows the message on a line of its own.
TEST_F(MsgBoxTest, DetailsGoWithTheBoxUncut) {
    MsgRecorder boxes;
    // 300 characters, more than the 255 that texts are cut to.
    const QString details = QString(300, 'd');
    ShowErrorMsg("Cannot connect.", details);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Cannot connect.");
    EXPECT_EQ(boxes.boxes()[0].details, details);

    const MsgPresenter recorder = SetMsgPresenter(nullptr);
    ::testing::internal::CaptureStderr();
    ShowErrorMsg("Cannot connect.", "Access denied for user 'ann'");
    const std::string out = ::testing::internal::GetCapturedStderr();
    SetMsgPresenter(recorder);
    // The caption and text share the first line, and the details follow on their own line; each
    // line ends with a newline.
    EXPECT_EQ(out, "Error: Cannot connect.\nAccess denied for user 'ann'\n");
}

TEST_F(MsgBoxTest, CaptionsComeFromTheLanguage) {
    // Keys match regardless of case. "#Fehler #" turns into "Fehler ": both '#' signs go, and the
    // space before the second one stays.
    SetLanguageStrs({{"DLGERROR", "dlgerror", "#Fehler #"}, {"DlgInfo", "dlginfo", "Hinweis"}});
    MsgRecorder boxes;
    ShowErrorMsg("x");
    // A confirmation uses the Information caption, here "Hinweis".
    ConfirmMsg("y");
    ShowWarningMsg("z");
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[0].caption, "Fehler ");
    EXPECT_EQ(boxes.boxes()[1].caption, "Hinweis");
    // The table has no entry for warnings, so the English default stays.
    EXPECT_EQ(boxes.boxes()[2].caption, "Warning");
}

TEST_F(MsgBoxTest, ChineseSystemsGetChineseCaptionDefaults) {
    setEnv("QPW_OEM_CODEPAGE", "936");
    // The language is set again after the code page changes, so the defaults are chosen anew for
    // code page 936.
    SetLanguageStrs({});
    MsgRecorder boxes;
    ShowErrorMsg("x");
    // value(0) gives an empty record when no box was recorded, so the test fails instead of
    // indexing out of range.
    EXPECT_EQ(boxes.boxes().value(0).caption, QString::fromUtf16(u"错误"));
}

} // namespace
