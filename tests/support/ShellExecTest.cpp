/*
 * Tests that ShellExec hands documents and web addresses to the desktop opener and runs executable
 * files itself, and that its error codes turn into the shell's texts through ShellErrorText. The
 * fixture's OpenerRecorder records every URL that would be opened, so a test can check both that
 * the opener was used and what it got. The failure fixture makes that recorder fail in SetUp,
 * before any ShellExec call. The process handle is nonzero only when a program was started.
 */
#include "support/ui/ShellExec.h"
#include "common/MsgRecorder.h"
#include "common/OpenerRecorder.h"
#include "common/TestEnv.h"
#include "i18n/ui/ErrorTexts.h"

#include <QFile>
#include <QTest>

namespace {

class ShellExecTest : public TestEnv {
protected:
    OpenerRecorder FOpener;
};

// Polls for up to 10000 ms while Qt events are processed, and returns true as soon as the file
// exists.
bool waitForFile(const QString& file) {
    return QTest::qWaitFor([&] { return QFile::exists(file); }, 10000);
}

TEST_F(ShellExecTest, ADocumentGoesToTheDesktopsOpener) {
    WriteFile(path("report.pdf"), "%PDF");
    // Only the file's URL reaches the opener; the parameters are not passed on, and no process
    // handle comes back.
    const TShellExecResult r = ShellExec(path("report.pdf"), "ignored");
    EXPECT_EQ(r.Error, 0);
    EXPECT_EQ(r.ProcessHandle, 0);
    EXPECT_EQ(FOpener.opened(), QList<QUrl>{QUrl::fromLocalFile(path("report.pdf"))});
}

TEST_F(ShellExecTest, AWebAddressGoesToTheDesktopsOpener) {
    EXPECT_EQ(ShellExec("https://example.org/faq?x=1", "").Error, 0);
    EXPECT_EQ(ShellExec("mailto:admin@example.org", "").Error, 0);
    EXPECT_EQ(FOpener.opened(), (QList<QUrl>{QUrl("https://example.org/faq?x=1"), QUrl("mailto:admin@example.org")}));
}

TEST_F(ShellExecTest, AProgramRunsInItsFolderWithTheParameters) {
    const QString script = path("bin/write.sh");
    // The output appears whole under its name once the script has written it.
    WriteFile(script, "#!/bin/sh\nprintf '%s|%s|' \"$1\" \"$2\" > out.part\npwd >> out.part\nmv out.part out.txt\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The quotes keep "two words" as one argument, so the script sees $1 = "two words" and $2 =
    // "second".
    const TShellExecResult r = ShellExec(script, "\"two words\" second");
    EXPECT_EQ(r.Error, 0) << qPrintable(ShellErrorText(r.Error, script));
    EXPECT_GT(r.ProcessHandle, 0);
    // The script runs on its own, so the test waits; the final mv makes out.txt appear only once
    // it is complete.
    ASSERT_TRUE(waitForFile(path("bin/out.txt")));
    // The pwd line checks the working directory: the expected text is "two words|second|" followed
    // by the bin folder's path.
    EXPECT_EQ(ReadFile(path("bin/out.txt")).trimmed(), ("two words|second|" + path("bin")).toUtf8());
    EXPECT_TRUE(FOpener.opened().isEmpty());
}

struct FailureCase {
    const char* label;
    const char* file;     // below the test's folder, or a web address
    const char* expected; // %1: the file as passed
};

class ShellExecFailureTest : public ShellExecTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        ShellExecTest::SetUp();
        // With the opener failing, the document and address cases reach the no-opener error
        // instead of succeeding.
        FOpener.failFromNowOn();
        WriteFile(path("notes.txt"), "x");
        WriteFile(path("broken"), "\x7f"
                                  "ELF not really");
        QFile::setPermissions(path("broken"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_P(ShellExecFailureTest, SaysWhyWithTheShellsTexts) {
    // A name containing ':' is used as an address exactly as given; any other name is joined to
    // the test's folder.
    const QString file = QString(GetParam().file).contains(':') ? GetParam().file : path(GetParam().file);
    // Records any message boxes shown while it is alive, so the last check can prove ShellExec
    // showed none.
    const MsgRecorder boxes;
    const TShellExecResult r = ShellExec(file, "");
    EXPECT_EQ(ShellErrorText(r.Error, file), QString(GetParam().expected).arg(file));
    EXPECT_EQ(r.ProcessHandle, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty()); // the caller shows the error
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ShellExecFailureTest,
    ::testing::Values(FailureCase{"NoFolder", "missing/x.txt", "Folder does not exists"},
                      FailureCase{"NoFile", "missing.txt", "File does not exists"},
                      FailureCase{"NotAProgram", "broken", "Wrong format in EXE"},
                      FailureCase{"NoOpenerForDocument", "notes.txt", "ShellExecute Error No: 31"},
                      FailureCase{"NoOpenerForAddress", "https://example.org/", "ShellExecute Error No: 31"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

} // namespace
