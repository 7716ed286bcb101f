#pragma once
// The demonstration account set as an administrator has it open, for window tests that work on its
// real tables.

#include "foundation/data_module.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

namespace testing_support {

/// The account-set list opened into the data module, the demonstration set `data/demo.db` as the
/// main connection and the administrator `admin` (000, 管理员) in 演示帐套. The window registry is
/// emptied before and after each test.
class DemoAccountSetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    foundation::Database& db() { return *m_dm.mainConnection(); }

    TempProgramFolder m_folder;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    foundation::DataModule m_dm;
};

} // namespace testing_support
