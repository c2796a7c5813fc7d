// The console names its options as the windows' forms language once, at start; so does this test program, so
// that the console's windows are tested as the console makes them.
#include "app/ui/AppLanguage.h"

#include <gtest/gtest.h>

namespace {

class ShellForms : public ::testing::Environment {
public:
    void SetUp() override { UseOptionsForForms(); }
};

[[maybe_unused]] const auto* const shellForms = ::testing::AddGlobalTestEnvironment(new ShellForms);

} // namespace
