// What the console says about a database it cannot work on.
#include "schema/ProductCheck.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "support/ProductInfo.h"

namespace {

struct TStateCase {
    const char* name;
    TProductState state;
    const char* key;
};

void PrintTo(const TStateCase& c, std::ostream* os) { *os << c.name; }

class ProductStateTextTest : public TestEnv, public ::testing::WithParamInterface<TStateCase> {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437"); // the product's English name in the texts
        SetLanguageStrs({});
    }
};

// Without a language file (the command line on a bare machine) the message is the English file's.
TEST_P(ProductStateTextTest, WithoutALanguageFileTheMessageIsTheEnglishOne) {
    EXPECT_EQ(ProductStateMessage(GetParam().state), EnglishLanText(GetParam().key));
}

// A loaded language has the last word.
TEST_P(ProductStateTextTest, TheLanguageFileHasTheLastWord) {
    UseTestTexts({{GetParam().key, "#own text of %AppName%#"}});
    EXPECT_EQ(ProductStateMessage(GetParam().state), "own text of " + GetAppName());
    SetLanguageStrs({});
}

INSTANTIATE_TEST_SUITE_P(States, ProductStateTextTest,
                         ::testing::Values(TStateCase{"NotProduct", TProductState::NotProduct, "NotaValidDatabase"},
                                           TStateCase{"TooOld", TProductState::TooOld, "DBOldVersion"},
                                           TStateCase{"TooNew", TProductState::TooNew, "DBNewVersion"}),
                         [](const ::testing::TestParamInfo<TStateCase>& info) { return std::string(info.param.name); });

TEST(ProductStateText, AUsableDatabaseNeedsNoMessage) {
    EXPECT_TRUE(ProductStateMessage(TProductState::Usable).isEmpty());
}

} // namespace
