/*
 * Puts the program in the state of an administrator working in the demonstration set. The
 * account-set list goes into the data module first, then the demo database is opened and becomes
 * the main connection, and last the operator context is filled in.
 */
#include "tests/support/demo_account_set.h"

#include "administration/account_set_list.h"
#include "foundation/session/window_registry.h"

namespace testing_support {

void openDemoAccountSet(foundation::DataModule& dm, foundation::Prompter& prompter, const TempProgramFolder& folder,
                        std::unique_ptr<foundation::Database>& demo)
{
    auto list = administration::openAccountSetList(prompter);
    ASSERT_TRUE(list) << list.message().toStdString();
    dm.setZtConnection(std::move(list).value());
    auto opened = foundation::Database::openSqlite(folder.filePath(QStringLiteral("data/demo.db")));
    ASSERT_TRUE(opened) << opened.message().toStdString();
    // The caller's pointer is assigned only once both databases are open; after a failure it is
    // unchanged.
    demo = std::move(opened).value();
}

void DemoAccountSetTest::SetUp()
{
    foundation::windowRegistry().clear();
    foundation::setDataModule(&m_dm);
    std::unique_ptr<foundation::Database> demo;
    ASSERT_NO_FATAL_FAILURE(openDemoAccountSet(m_dm, m_prompter, m_folder, demo));
    m_dm.setMainConnection(std::move(demo));
    foundation::OperatorContext& c = m_dm.context();
    c.loginName = QStringLiteral("admin");
    c.operatorCode = QStringLiteral("000");
    c.operatorName = QStringLiteral("管理员");
    c.accountSetName = QStringLiteral("演示帐套");
}

void DemoAccountSetTest::TearDown()
{
    foundation::windowRegistry().clear();
    // GoogleTest runs TearDown even when SetUp failed, so the global pointer to m_dm is cleared in
    // that case too.
    foundation::setDataModule(nullptr);
}

} // namespace testing_support
