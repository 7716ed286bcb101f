/*
 * Makes the decisions of the counter's main window as plain functions, without touching a widget.
 * They work on a fixed button table and on the operator context passed in. A table entry carries
 * both the right code that holdsCounterRight tests and the caption that counterRightRefusal puts
 * into its message. posStatus gathers the texts of the status panels and is the one function here
 * that takes a database.
 */
#include "pos_program/pos_main.h"

#include "foundation/session/data_module.h"
#include "foundation/session/main_window_model.h"
#include "foundation/session/operator_context.h"

#include <QDebug>

namespace pos_program {

const QList<CounterButton>& counterButtons()
{
    static const QList<CounterButton> buttons = {
        {1, QStringLiteral("1.前台销售"), QStringLiteral("QT_XS"), QStringLiteral("前台销售")},
        {2, QStringLiteral("2.前台退货"), QStringLiteral("QT_TH"), QStringLiteral("前台退货")},
        {3, QStringLiteral("3.前台交班"), QStringLiteral("QT_JB"), QStringLiteral("前台交班")},
        {4, QStringLiteral("4.销售明细"), QStringLiteral("QT_XSMX"), QStringLiteral("销售明细")},
        {5, QStringLiteral("5.会员管理"), QStringLiteral("QT_HYGL"), QStringLiteral("会员管理")},
        {6, QStringLiteral("6.修改密码"), QStringLiteral("QT_XGMM"), QStringLiteral("修改密码")},
        {7, QStringLiteral("7.上传下载"), QStringLiteral("QT_SCXZ"), QStringLiteral("上传下载")},
        {8, QStringLiteral("8.断网重连"), {}, {}},
        {9, QStringLiteral("9.参数配置"), QStringLiteral("QT_CSPZ"), QStringLiteral("参数配置")},
        {0, QStringLiteral("0.退出系统"), {}, {}},
    };
    return buttons;
}

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// deleted.
const CounterButton* counterButton(int number)
{
    for (const CounterButton& button : counterButtons()) {
        if (button.number == number)
            return &button;
    }
    return nullptr;
}

bool holdsCounterRight(const foundation::OperatorContext& context, const QString& code)
{
    // Asked first, so an administrator passes even with an empty rights list.
    if (context.isAdministrator())
        return true;
    // An empty code would search for two adjacent quotes, so buttons without a right must be let
    // through before this function is asked.
    return context.menuRights.contains(QLatin1Char('\'') + code + QLatin1Char('\''));
}

QString counterRightRefusal(const QString& caption)
{
    // The two line breaks of the message, as the other refusals of the rights write them.
    return QStringLiteral("对不起，您没有[") + caption +
           QStringLiteral("]权！\n\n请在[系统维护->权限设置->菜单->前台]中设置！");
}

QString headOfficeUploadRefusal()
{
    return QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！");
}

bool isHeadOfficeSet(const foundation::OperatorContext& context)
{
    return context.accountSetKind == 0;
}

QString posMainCaption(const QString& applicationTitle)
{
    return applicationTitle + kCounterCaptionWord + QLatin1Char(' ') + foundation::kVersionText;
}

QString counterLoginCaptionSuffix()
{
    return kCounterCaptionWord;
}

PosStatus posStatus(foundation::Database* db, const foundation::OperatorContext& context, const QString& alertDaysText)
{
    PosStatus status;
    status.accountSet = context.accountSetName;
    status.operatorName = context.operatorName;
    status.computer = context.computerName;
    // Without a connection the three context texts are still returned and only the reminder stays
    // empty, so a null db is a valid argument.
    if (db) {
        const foundation::Result<QString> notice =
            foundation::birthdayNotice(*db, context.workingDateOrToday(), alertDaysText);
        if (notice)
            status.birthdays = notice.value();
        else
            qWarning().noquote() << "birthday reminder:" << notice.message();
    }
    return status;
}

QString handoverPanel(const QString& operatorCode)
{
    return QStringLiteral("收银员：") + operatorCode;
}

} // namespace pos_program
