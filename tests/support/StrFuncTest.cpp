/*
 * Checks SplitStr against a table of split cases, and checks the shape, length limit and
 * uniqueness of NewGuidStr's identifiers. Each case's label becomes its gtest parameter name.
 */
#include "support/StrFunc.h"
#include "common/Printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

struct SplitCase {
    const char* label;
    QString text;
    QString sep;
    bool trim;
    QStringList expected;
};

class SplitStrTest : public ::testing::TestWithParam<SplitCase> {};

// Splits at every exact, case-sensitive match of the separator and keeps the empty pieces at
// either end, while an empty text gives an empty list. With trim set, the spaces around each piece
// are removed.
TEST_P(SplitStrTest, CutsAtWholeSeparators) {
    EXPECT_EQ(SplitStr(GetParam().text, GetParam().sep, GetParam().trim), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitStrTest,
    ::testing::Values(SplitCase{"Empty", "", ",", false, {}}, SplitCase{"NoSeparator", "abc", ",", false, {"abc"}},
                      SplitCase{"TrailingSeparatorKeepsAnEmptyPiece", "a,b,", ",", false, {"a", "b", ""}},
                      SplitCase{"LeadingSeparator", ",a", ",", false, {"", "a"}},
                      SplitCase{"Trimmed", " a , b ", ",", true, {"a", "b"}},
                      SplitCase{"Untrimmed", " a , b ", ",", false, {" a ", " b "}},
                      SplitCase{"LongSeparator", "a<>b<c<>", "<>", false, {"a", "b<c", ""}},
                      SplitCase{"CaseSensitive", "aXbxc", "x", false, {"aXb", "c"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.label); });

TEST(StrFunc, NewGuidStrGivesUniqueIdentifiersOfTheAskedLength) {
    // When the first argument is true, the identifier starts with G and uppercase hex digits fill
    // it to the asked length. When it is false, the first character may be any uppercase letter.
    static const QRegularExpression gForm(QStringLiteral("^G[0-9A-F]{19}$"));
    static const QRegularExpression letterForm(QStringLiteral("^[A-Z][0-9A-F]{31}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString g = NewGuidStr(true, 20);
        ASSERT_TRUE(gForm.match(g).hasMatch()) << qPrintable(g);
        seen.insert(g);
        ASSERT_TRUE(letterForm.match(NewGuidStr(false, 32)).hasMatch());
    }
    // 1000 distinct values means no identifier repeated in this run.
    EXPECT_EQ(seen.size(), 1000);
    // The length is capped at the prefix plus 32 digits, and asking for length 1 gives only the
    // prefix.
    EXPECT_EQ(NewGuidStr(true, 40).size(), 33); // all 32 digits, no more
    EXPECT_EQ(NewGuidStr(true, 1), "G");
}

} // namespace
