/*
 * Checks the texts given for a failed shell open and for a folder that cannot be made, first in
 * the built-in English wording and then as taken from the loaded language table.
 */
#include "i18n/ui/ErrorTexts.h"
#include "common/TestEnv.h"

namespace {

using ErrorTextsTest = TestEnv;

TEST_F(ErrorTextsTest, NamesEveryShellError) {
    EXPECT_EQ(ShellErrorText(0, "f"), ""); // opened
    EXPECT_EQ(ShellErrorText(8, "f"), "Out of memory.");
    EXPECT_EQ(ShellErrorText(2, "f"), "File does not exists");
    EXPECT_EQ(ShellErrorText(3, "f"), "Folder does not exists");
    EXPECT_EQ(ShellErrorText(11, "f"), "Wrong format in EXE");
    // A code without a text of its own gives a generic message that shows the number.
    EXPECT_EQ(ShellErrorText(5, "f"), "ShellExecute Error No: 5");
}

TEST_F(ErrorTextsTest, TheTextsComeFromTheLanguage) {
    // %s in a language text is replaced by the path.
    UseTestTexts({{"FileNotFound", "No file %s"}, {"CreateDirError", "No folder %s"}});
    EXPECT_EQ(ShellErrorText(2, "/a/b.txt"), "No file /a/b.txt");
    EXPECT_EQ(CreateDirErrorText("/a/b"), "No folder /a/b");
    // An empty table brings back the built-in texts.
    UseTestTexts({});
}

TEST_F(ErrorTextsTest, AFolderThatCannotBeMadeIsNamed) {
    EXPECT_EQ(CreateDirErrorText(path("file/sub")), "Can not create directory : " + path("file/sub") + ".");
}

} // namespace
