// The member notices on both engines, sent through a local fake gateway: the spend notice after a
// member's sales delivery is approved, the top-up notice, and the cases that send nothing.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/window_registry.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/sms/sms_text.h"
#include "purchasing_sales/member_service.h"
#include "purchasing_sales/sales_delivery.h"
#include "tests/members_counter/fake_gateway.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using foundation::Answer;
using foundation::DbKind;
using testing_support::DocumentFixture;
using testing_support::FakeGateway;

const QString kNotice = QStringLiteral("提示：");
const QString kMember = QStringLiteral("20001");
const QString kSent = QStringLiteral("恭喜你第1次成功发送1条短信！");

class MemberNoticeTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gateway.listening());
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        foundation::OperatorContext& c = module().context();
        // The notice prints the short name, so the full name differs from it and a mix-up would
        // show. A discount of 100, a tax rate of 0 and one point for each 1.00 keep the figures
        // plain: 5 pieces at 10 come to 50.00 and to 50 points.
        c.companyName = QStringLiteral("惠民超市有限公司");
        c.companyShortName = QStringLiteral("惠民超市");
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.amountPerPoint = 1;
        c.defaultSettlement = QStringLiteral("1");
        c.confirmBelowCost = false;
        // Some of these values return in the expected texts: the surname and 女 give 张女士, the
        // balance of 200 is printed as 200.00, and the 990 remaining points become 1040 after a
        // sale that earns 50.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,XB,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                 "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,'张小梅',:bm,2,"
                                 "'13800000001','女','零售价',100,200,0,0,0,-200,0,990,0,990,200,0,200,'01','T')"),
                  {{"bm", kMember}});
        addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 6, 10);
        db().exec(QStringLiteral("update BM_SP set JF_FLAG='T',DZ_FLAG='T',ZP_FLAG='F' where BM='P01'"));
        setStock(QStringLiteral("01"), QStringLiteral("P01"), 20, 120);
        members_counter::resetSMSState();
        members_counter::registerSpendNotices();
    }
    void TearDown() override
    {
        members_counter::resetSMSState();
        // A null service takes the notifier out of the shared registry, so that approvals in later
        // tests of this program do not send notices.
        foundation::windowRegistry().registerService<purchasing_sales::SpendNotifier>(nullptr);
        verifyScriptsAndTearDown();
    }

    /// The style-A account at the fake gateway, with the notices' send ways and templates (empty:
    /// the defaults the settings window offers).
    void notices(int topUpWay, int spendWay, const QString& topUpTemplate = members_counter::defaultTopUpTemplate(),
                 const QString& spendTemplate = members_counter::defaultSpendTemplate())
    {
        members_counter::SmsSettings s;
        s.userId = QStringLiteral("10086");
        s.userName = QStringLiteral("shop");
        s.password = QStringLiteral("pw");
        s.topUpWay = topUpWay;
        s.spendWay = spendWay;
        // A left-out argument brings the default template, whereas an empty string passed by the
        // caller is stored as it is; the last check of the send-way test depends on that
        // difference.
        s.topUpTemplate = topUpTemplate;
        s.spendTemplate = spendTemplate;
        foundation::IniFile& ini = foundation::defaultIni();
        s.write(ini);
        ini.writeString(QStringLiteral("SMS"), QStringLiteral("AddressA"), m_gateway.endpoint());
        // Comes last, after the ini file holds the new values, so that nothing remembered from an
        // earlier call outlives them. The send-way test changes the settings once per case.
        members_counter::resetSMSState();
    }
    /// The member's row as the notices get it.
    std::unique_ptr<foundation::DataSet> memberRow()
    {
        auto row = std::make_unique<foundation::DataSet>();
        row->open(db(), QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", kMember}});
        return row;
    }
    QString sentText(int request = 0) const
    {
        // value() gives an empty request for an index out of range, so a notice that was not sent
        // shows as a failed comparison and not as a crash.
        return FakeGateway::queryValue(m_gateway.requests().value(request).target, "CONTENT");
    }

    FakeGateway m_gateway;
};

TEST_P(MemberNoticeTest, AnApprovedDeliveryToAMemberSendsTheSpendNotice)
{
    notices(0, 1);
    purchasing_sales::SalesDeliveryModel model;
    model.FormCreate();
    model.newDocument();
    model.setWarehouse(QStringLiteral("01"));
    model.PartnerStep(kMember, false);
    testing_support::fillLine(model, QStringLiteral("P01"), 5);
    m_gateway.reply(QStringLiteral("1:成功"));
    // Two messages belong to one approve() call: the approval's own and the one that reports the
    // send. The gateway's answer is queued before them because the send happens inside that call.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    prompter.expectMessage(kNotice, kSent);
    model.approve();
    ASSERT_TRUE(model.isApproved());

    ASSERT_EQ(m_gateway.requests().size(), 1);
    EXPECT_EQ(FakeGateway::queryValue(m_gateway.requests()[0].target, "MOBILE"), QStringLiteral("13800000001"));
    // No card was entered: the member code stands for it. The points are those after the sale.
    EXPECT_EQ(sentText(),
              QStringLiteral("尊敬的张女士，您尾号为0001的会员卡于2026-12-17 09:30:00在惠民超市消费50.00元，"
                             "预存余额为200.00，本次积分为50，剩余积分为1040。"));

    // Withdrawing the approval sends nothing.
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    model.unapprove();
    EXPECT_EQ(m_gateway.requests().size(), 1);
}

TEST_P(MemberNoticeTest, TheTopUpNoticeNamesTheMembersCardAndKeepsTheOtherNoticesPlaceholders)
{
    db().exec(QStringLiteral("insert into HY_CARD (CARD,KHBM,KHMC,STATE) values ('8800123456',:bm,'张小梅','在用')"),
              {{"bm", kMember}});
    notices(1, 0, QStringLiteral("  [会员卡号]|[卡号尾号]|[充值金额]|[充值余额]|[消费金额]|[公司简称]  "));
    m_gateway.reply(QStringLiteral("1"));
    prompter.expectMessage(kNotice, kSent);
    // The amount is only printed, not added: the row is passed as it stands in the table, so 100
    // gives 100.00 and the balance remains 200.00. The card found in HY_CARD gives the number and
    // its last four digits, 3456.
    members_counter::SendTopUpSMS(*memberRow(), 100);
    ASSERT_EQ(m_gateway.requests().size(), 1);
    // The template was stored trimmed.
    EXPECT_EQ(sentText(), QStringLiteral("8800123456|3456|100.00|200.00|[消费金额]|惠民超市"));
}

TEST_P(MemberNoticeTest, NoticesGoOnlyToValidMobileNumbersAndAskWhenTheirWaySaysSo)
{
    // The numbers test the check from both sides: 11 digits beginning with 138, 158 or 188 pass,
    // while 12 digits, the beginning 178 and an empty number are refused without a message.
    const struct
    {
        const char* mobile;
        // 0 sends nothing, 1 sends without asking, 2 asks first and sends on Yes.
        int way;
        std::optional<Answer> answer; ///< the answer to "需要短信提示吗?", when asked
        bool sent;
    } cases[] = {
        {"13800000001", 1, std::nullopt, true},  {"15800000001", 1, std::nullopt, true},
        {"18800000001", 1, std::nullopt, true},  {"138000000012", 1, std::nullopt, false},
        {"17800000001", 1, std::nullopt, false}, {"", 1, std::nullopt, false},
        {"13800000001", 0, std::nullopt, false}, {"13800000001", 2, Answer::No, false},
        {"13800000001", 2, Answer::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mobile) + " way " + std::to_string(c.way));
        db().exec(QStringLiteral("update BM_WLDW set SJ=:sj where BM=:bm"),
                  {{"sj", QString::fromLatin1(c.mobile)}, {"bm", kMember}});
        notices(0, c.way);
        // The fake keeps the requests of the earlier cases, so each case compares the growth and
        // not the total.
        const qsizetype before = m_gateway.requests().size();
        if (c.answer)
            prompter.expectQuestion(kNotice, QStringLiteral("需要短信提示吗?"), *c.answer);
        if (c.sent) {
            m_gateway.reply(QStringLiteral("1"));
            prompter.expectMessage(kNotice, kSent);
        }
        members_counter::SendSpendSMS(*memberRow(), QStringLiteral("88001234"), 50, 50);
        EXPECT_EQ(m_gateway.requests().size(), before + (c.sent ? 1 : 0));
        prompter.verifyAllUsed();
    }
    // A send way whose template is empty counts as off.
    notices(0, 1, QString(), QString());
    members_counter::SendSpendSMS(*memberRow(), QString(), 50, 50);
    // Four cases of the table send: the three good numbers with way 1 and the Yes answer. The last
    // case left a valid number in the row, so the empty template alone holds this notice back.
    EXPECT_EQ(m_gateway.requests().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberNoticeTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
