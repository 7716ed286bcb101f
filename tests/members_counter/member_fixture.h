#pragma once
// The account set of the member document tests: a member with a mobile number, two top-up types (one
// with a bonus), cash as the default settlement method, and a recording top-up notifier.

#include "members_counter/top_up_notice.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QString>
#include <QStringList>

namespace testing_support {

/// Records every top-up notice as "member mobile total balance".
class RecordingTopUpNotifier : public members_counter::TopUpNotifier
{
public:
    void SendTopUpSMS(const foundation::DataSet& member, double total) override;
    QStringList notices;
};

/// The member rows, written into the account set of a document fixture.
class MemberRows
{
public:
    explicit MemberRows(DocumentFixture& fixture) : m_fixture(fixture) {}

    static inline const QString kMember = QStringLiteral("20101");

    /// The member 20101 张三 (ZS, mobile 13800138000) with `points` remaining (and accumulated) points;
    /// the types 01 "充500送50" (500, bonus 50) and 02 "自由充值" (0, no bonus); cash as the default
    /// method; the recording notifier registered.
    void addMemberRows(double points = 0);
    /// Withdraws the notifier.
    void removeNotifier();
    /// A numeric column of the member's row.
    double memberNumber(const char* field);

    RecordingTopUpNotifier notifier;

private:
    DocumentFixture& m_fixture;
};

/// A document fixture with the member rows.
class MemberFixture : public DocumentFixture, public MemberRows
{
public:
    MemberFixture() : MemberRows(static_cast<DocumentFixture&>(*this)) {}
};

} // namespace testing_support
