// The shared base of the command line's commands: progress lines on a terminal and elsewhere, and the shared
// commands' results as lines.
#include "cli/CommandBase.h"

#include <gtest/gtest.h>

namespace {

// One row of the progress test: terminal tells the Console whether standard error is a terminal,
// and written is the exact text expected on standard error after three steps.
struct ProgressCase {
    const char* label;
    bool terminal;
    const char* written;
};

class LineProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// Drives start(3, false), positions 1 to 3, then finish, and compares the whole of standard error;
// standard output must stay empty because progress is written only to err.
TEST_P(LineProgressTest, WritesEachStepAsTheStreamWants) {
    QString out, err, in;
    QTextStream outStream(&out), errStream(&err), inStream(&in);
    Admin::Console console{outStream, errStream, inStream, GetParam().terminal};
    Admin::LineProgress progress(console, "Creating");
    progress.start(3, false);
    for (int position = 1; position <= 3; ++position)
        progress.setPosition(position);
    progress.finish();
    errStream.flush();
    EXPECT_EQ(err, GetParam().written);
    EXPECT_TRUE(out.isEmpty());
}

// On a terminal each step begins with a carriage return so it overwrites the previous one, e.g.
// "\rCreating: 2/3", and only finish adds the closing "\n"; on a file or pipe each step is a line
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Streams, LineProgressTest,
    ::testing::Values(ProgressCase{"Terminal", true, "\rCreating: 1/3\rCreating: 2/3\rCreating: 3/3\n"},
                      ProgressCase{"FileOrPipe", false, "Creating: 1/3\nCreating: 2/3\nCreating: 3/3\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// With start but no setPosition, finish has no open progress line to end, so standard error stays
// empty even on a terminal.
TEST(LineProgressEndTest, AnOperationThatReportedNothingWritesNothing) {
    QString err, none;
    QTextStream errStream(&err), outStream(&none), inStream(&none);
    Admin::Console console{outStream, errStream, inStream, true};
    Admin::LineProgress progress(console, "Creating");
    progress.start(3, false);
    progress.finish();
    errStream.flush();
    EXPECT_TRUE(err.isEmpty());
}

// Trace: setPosition(1) leaves "\rCreating: 1/2" open; the report ends that line with "\n" before
// its message, turns "\r\n" into "\n" and shows "Because." once, though it is in both arguments of
// fail; the notice goes to standard output and leaves the progress line alone.
TEST(LineProgressEndTest, AMessageDuringProgressStartsOnALineOfItsOwn) {
    QString out, err, none;
    QTextStream outStream(&out), errStream(&err), inStream(&none);
    Admin::Console console{outStream, errStream, inStream, true};
    Admin::LineProgress progress(console, "Creating");
    progress.start(2, false);
    progress.setPosition(1);
    TCommandResult result;
    result.fail("It failed.\r\nBecause.", "Because.");
    EXPECT_EQ(Admin::Report(console, result), Admin::Failed);
    progress.setPosition(2);
    TCommandResult created;
    created.tell(TMessageKind::Notice, "Created.");
    EXPECT_EQ(Admin::Report(console, created), Admin::Success);
    progress.finish();
    errStream.flush();
    outStream.flush();
    EXPECT_EQ(err, "\rCreating: 1/2\nIt failed.\nBecause.\n\rCreating: 2/2\n");
    EXPECT_EQ(out, "Created.\n");
}

// A shared command's messages as lines where the windows show boxes: notices on standard output unless the command
// prints results of its own, warnings and errors on standard error, the database's message that a box keeps behind
// its details on a line of its own; the exit code follows how the command ended.
struct ReportCase {
    const char* label;
    TCommandResult::State state;
    bool noticesOnErr;
    const char* out;
    const char* err;
    int code;
};

class ReportTest : public ::testing::TestWithParam<ReportCase> {};

// All four messages are told before Status is set, so the rows vary only the final state and where
// notices go; an error's second argument is printed on its own line after its text.
TEST_P(ReportTest, PrintsEachMessageWhereItBelongsInItsOrder) {
    QString out, err, none;
    QTextStream outStream(&out), errStream(&err), inStream(&none);
    Admin::Console console{outStream, errStream, inStream, false};
    console.noticesOnErr = GetParam().noticesOnErr;
    TCommandResult result;
    result.tell(TMessageKind::Notice, "The role was there.");
    result.tell(TMessageKind::Warning, "Careful.");
    result.tell(TMessageKind::Error, "Cannot connect to the database.", "Unknown database 'docs'");
    result.tell(TMessageKind::Error, "The file was not found.");
    result.Status = GetParam().state;
    EXPECT_EQ(Admin::Report(console, result), GetParam().code);
    errStream.flush();
    outStream.flush();
    EXPECT_EQ(out, GetParam().out);
    EXPECT_EQ(err, GetParam().err);
}

// The standard error of the first four rows: the warning and both errors in the order told, the
// database's message on a line of its own.
const char ProblemLines[] =
    "Careful.\nCannot connect to the database.\nUnknown database 'docs'\nThe file was not found.\n";
// A namespace-scope string lives for the whole program and is defined before the instantiation, so
// the c_str() pointer kept in the NoticesOnErr row stays valid.
const std::string AllOnErr = std::string("The role was there.\n") + ProblemLines;

// Done exits with 0, while Refused, Failed and Cancelled all exit with 1; with noticesOnErr the
// notice moves to standard error ahead of the problems and standard output stays empty.
INSTANTIATE_TEST_SUITE_P(
    Results, ReportTest,
    ::testing::Values(ReportCase{"Done", TCommandResult::Done, false, "The role was there.\n", ProblemLines, 0},
                      ReportCase{"Refused", TCommandResult::Refused, false, "The role was there.\n", ProblemLines, 1},
                      ReportCase{"Failed", TCommandResult::Failed, false, "The role was there.\n", ProblemLines, 1},
                      ReportCase{"Cancelled", TCommandResult::Cancelled, false, "The role was there.\n", ProblemLines,
                                 1},
                      ReportCase{"NoticesOnErr", TCommandResult::Done, true, "", AllOnErr.c_str(), 0}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
