#include "support/StrFunc.h"
#include "common/Printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

struct EscapeCase {
    const char* label;
    QString text;
    int maxLen;
    QString expected;
};

class EscapeSQLStrTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeSQLStrTest, PreparesATextForSingleQuotes) {
    EXPECT_EQ(EscapeSQLStr(GetParam().text, GetParam().maxLen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeSQLStrTest,
                         ::testing::Values(EscapeCase{"Quote", "O'Brien", 255, "O''Brien"},
                                           EscapeCase{"Blanks", "   ", 50, ""},
                                           EscapeCase{"NoLimitKeepsBlanks", "   ", 0, "   "},
                                           EscapeCase{"NoLimitDoubles", "it's 'x'", 0, "it''s ''x''"},
                                           EscapeCase{"CutToTheLimit", "abcdef", 4, "abcd"},
                                           // The limit counts the typed characters: a quote that fits is kept whole.
                                           EscapeCase{"QuoteAtTheLimit", "abc'", 4, "abc''"},
                                           EscapeCase{"QuoteBeyondTheLimit", "abcd'", 4, "abcd"},
                                           EscapeCase{"DoubleQuotesStay", "say \"x\"", 255, "say \"x\""}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(StrFunc, EscapedTextsNeverEndInALoneQuote) {
    for (int len = 1; len <= 12; ++len) {
        const QString escaped = EscapeSQLStr("''''''''''''", len);
        EXPECT_EQ(escaped.size() % 2, 0) << len;
        EXPECT_EQ(UnescapeSQLStr(escaped).size(), len);
    }
}

TEST(StrFunc, UnescapeTurnsDoubledQuotesBack) {
    EXPECT_EQ(UnescapeSQLStr("O''Brien"), "O'Brien");
    EXPECT_EQ(UnescapeSQLStr("say \"\"x\"\""), "say \"x\"");
    EXPECT_EQ(UnescapeSQLStr("'''"), "''");
    EXPECT_EQ(UnescapeSQLStr(EscapeSQLStr("it's", 255)), "it's");
}

struct SplitCase {
    const char* label;
    QString text;
    QString sep;
    bool trim;
    QStringList expected;
};

class SplitStrTest : public ::testing::TestWithParam<SplitCase> {};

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
    static const QRegularExpression gForm(QStringLiteral("^G[0-9A-F]{19}$"));
    static const QRegularExpression letterForm(QStringLiteral("^[A-Z][0-9A-F]{31}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString g = NewGuidStr(true, 20);
        ASSERT_TRUE(gForm.match(g).hasMatch()) << qPrintable(g);
        seen.insert(g);
        ASSERT_TRUE(letterForm.match(NewGuidStr(false, 32)).hasMatch());
    }
    EXPECT_EQ(seen.size(), 1000);
    EXPECT_EQ(NewGuidStr(true, 40).size(), 33); // all 32 digits, no more
    EXPECT_EQ(NewGuidStr(true, 1), "G");
}

TEST(StrFunc, SmallFormatters) {
    EXPECT_EQ(BoolTo01(0), "0");
    EXPECT_EQ(BoolTo01(1), "1");
    EXPECT_EQ(BoolTo01(255), "1");
    EXPECT_EQ(ZeroPadInt(7, 3), "007");
    EXPECT_EQ(ZeroPadInt(1234, 3), "234"); // the last width characters
    EXPECT_EQ(ZeroPadInt(0, 1), "0");
    EXPECT_EQ(ZeroPadInt(5, 0), "");
    EXPECT_EQ(ZeroPadInt(12, 40).size(), 40);
}

} // namespace
