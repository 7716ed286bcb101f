#pragma once
// The rules of the card issue window "发放会员卡": one member, new or stored, with its cards. A new
// member starts with the default level and a first card numbered with its code; each new card is
// valid for the configured days; a card number another member holds is refused, one left behind by a
// deleted member is taken over; the cards and the member are written in one transaction.

#include "foundation/db/data_set.h"
#include "foundation/db/result.h"
#include "foundation/pickers/partner_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"

#include <QDate>
#include <QString>

namespace members_counter {

/// The print kind of the card issue window in `GG_PZ`.
inline const QString kCardPrintKind = QStringLiteral("HYK");

/// The validity of a new card in days: `YXQX` of the section `HY` of Default.ini, 365 by default.
int cardValidityDays();

class MemberCardIssue
{
public:
    MemberCardIssue();

    /// `CreateForMember`: the default level and validity days, then the member of the code, or the
    /// next free member code when it is empty. False after a database failure's warning.
    bool start(const QString& memberCode);
    /// A typed member code: that member with its cards, or a new member of that code with a first
    /// card. An empty code is ignored. False after a database failure's warning.
    bool loadMember(const QString& code);

    foundation::DataSet& member() { return m_member; }
    foundation::DataSet& cards() { return m_cards; }
    QString memberCode() const;
    int validityDays() const { return m_validityDays; }

    /// The name; the pinyin initials `JP` follow it.
    bool setName(const QString& name);
    /// A level chosen: its `ZK` and `JG` become the discount and price set in force.
    bool setLevel(const QString& level);
    /// A new card at the end, numbered `number` (may be empty): issued today, valid for the
    /// validity days, in use, issued by the operator. Its row.
    int appendCard(const QString& number = {});
    /// A typed card number. Held by a card of an existing member (another card of this one
    /// included): refused with "该卡号已被[" + code + "-" + name + "]使用!" and the old number kept.
    /// Held by a card whose member is gone: that stale card is deleted at once and the number taken.
    /// An empty text is ignored. False when not taken.
    bool setCardNumber(int row, const QString& number);
    /// A new valid-until date: the validity days become the days from the card's issue date.
    void setValidUntil(int row, const QDate& date);

    enum class Report { Shown, Silent };
    /// Writes the cards and then the member in one transaction. The member needs a code
    /// ("当前行的[会员编码]还没有填写呢！") and a name ("当前行的[会员名称]还没有填写呢！"); cards
    /// without a number are dropped; every card takes the member's code and name. "保存成功！" unless
    /// silent; a failure is shown with "保存失败！原因：" and keeps the edits. True once written.
    bool save(Report report);
    bool hasPendingChanges() const { return m_member.hasPendingChanges() || m_cards.hasPendingChanges(); }

    /// The format of the print kind "HYK"; a database failure is warned of and gives the failure.
    foundation::Result<foundation::ResolvedFormat> printFormat() const;
    /// The print of the member: the member row as `SQL_ZB`, the cards as `SQL_MX`, the shared
    /// document variables under the title "会员卡", and `HYJB` the name of the member's level.
    foundation::PrintJob printJob();

    /// Writes the validity days back to Default.ini, so the next card takes the last validity used.
    void saveValidityDays() const;

private:
    void openMember(const QString& code);

    foundation::DataSet m_member;
    foundation::DataSet m_cards;
    foundation::MemberLevelDefaults m_defaults;
    int m_validityDays = 365;
};

} // namespace members_counter
