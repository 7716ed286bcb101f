#pragma once
// The demonstration account set as an administrator has it open, for window tests that work on its
// real tables.

#include "foundation/session/data_module.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

/// Opens the account-set list of the program folder as the list connection of `dm`, and the
/// demonstration set `data/demo.db` of `folder` into `demo`. Fails the test fatally when either
/// cannot be opened, so call it inside ASSERT_NO_FATAL_FAILURE.
void openDemoAccountSet(foundation::DataModule& dm, foundation::Prompter& prompter, const TempProgramFolder& folder,
                        std::unique_ptr<foundation::Database>& demo);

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
