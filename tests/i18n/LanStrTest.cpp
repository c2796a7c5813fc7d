#include "i18n/LanStr.h"
#include "common/TestEnv.h"

namespace {

using LanStrTest = TestEnv;

TEST_F(LanStrTest, TheProductNameReplacesItsPlaceholderInAnyCase) {
    EXPECT_EQ(LookupLanStr("X", "Prod", "Welcome to %AppName%, %appname%!"), "Welcome to Prod, Prod!");
    EXPECT_EQ(LookupLanStr("X", "", "%APPNAME% works"), " works");
    // A default keeps its other markers literally.
    EXPECT_EQ(LookupLanStr("X", "P", "a#cr#b %s"), "a#cr#b %s");
}

TEST_F(LanStrTest, GetLanStrPutsInThisConsolesName) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(GetLanStr("AnyKey", "%AppName% is ready"), "Qir Paperwell Manager is ready");
    EXPECT_EQ(GetLanStr("AnyKey"), "");
}

} // namespace
