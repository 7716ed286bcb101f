#include "tests/support/demo_account_set.h"

#include "administration/account_set_list.h"
#include "foundation/window_registry.h"

namespace testing_support {

void DemoAccountSetTest::SetUp()
{
    foundation::windowRegistry().clear();
    foundation::setDataModule(&m_dm);
    auto list = administration::openAccountSetList(m_prompter);
    ASSERT_TRUE(list) << list.message().toStdString();
    m_dm.setZtConnection(std::move(list).value());
    auto demo = foundation::Database::openSqlite(m_folder.filePath(QStringLiteral("data/demo.db")));
    ASSERT_TRUE(demo) << demo.message().toStdString();
    m_dm.setMainConnection(std::move(demo).value());
    foundation::OperatorContext& c = m_dm.context();
    c.loginName = QStringLiteral("admin");
    c.operatorCode = QStringLiteral("000");
    c.operatorName = QStringLiteral("管理员");
    c.accountSetName = QStringLiteral("演示帐套");
}

void DemoAccountSetTest::TearDown()
{
    foundation::windowRegistry().clear();
    foundation::setDataModule(nullptr);
}

} // namespace testing_support
