#pragma once
// What the counter program's main window decides without widgets: its ten buttons with their counter
// rights, the refusals, the caption, the status panels and the names under which the counter windows
// of the other libraries are registered.

#include "foundation/db/result.h"

#include <QList>
#include <QString>

namespace foundation {
class Database;
struct OperatorContext;
} // namespace foundation

namespace pos_program {

/// The registry names of the windows the main window opens but other libraries build. A button whose
/// window is not registered stays disabled.
inline const QString kCounterSaleWindow = QStringLiteral("FZ_XS");        ///< `TFormXS_XSD_POS`
inline const QString kCounterReturnWindow = QStringLiteral("FZ_TH");      ///< `TFormXS_THD_POS`
inline const QString kScreenLockWindow = QStringLiteral("XT_LockScreen"); ///< `TFormLockScreen`
/// `TFormXS_JBD` created for the counter's mode word "前台"; a modal window whose result is Accepted
/// when the handover was confirmed. The back office's "FZ_JB" creates it for "后台".
inline const QString kCounterHandoverWindow = QStringLiteral("TFormXS_JBD.CreateForMode(前台)");
inline const QString kDocumentListWindow = QStringLiteral("TFormXS202");
inline const QString kProductListWindow = QStringLiteral("TFormXS203");
inline const QString kUploadDownloadWindow = QStringLiteral("TFormZT_Up_DownData");

/// The counter's word in captions and log lines.
inline const QString kCounterCaptionWord = QStringLiteral("-前台销售");

/// One numbered button: its key digit, caption and the counter right it checks (none for 8 and 0).
struct CounterButton
{
    int number = 0;
    QString caption;
    QString right;        ///< code in the menu-rights list, empty when unguarded
    QString rightCaption; ///< the task's name in the refusal
};

/// The ten buttons in tab order, 1 … 9 then 0.
const QList<CounterButton>& counterButtons();
/// The button of a digit; null for anything else.
const CounterButton* counterButton(int number);

/// Whether the operator holds a counter right: the log-in name "admin" in any letter case holds all;
/// otherwise the code in single quotes must occur in the menu-rights list, so 'QT_XS' is not found
/// inside 'QT_XSMX'.
bool holdsCounterRight(const foundation::OperatorContext& context, const QString& code);
/// "对不起，您没有[" + caption + "]权！" and where the right is granted.
QString counterRightRefusal(const QString& caption);
/// The refusal of the upload/download on a head-office account set.
QString headOfficeUploadRefusal();
/// Upload/download is for branch-store account sets; a head-office set (`ZTType` 0) refuses it.
bool isHeadOfficeSet(const foundation::OperatorContext& context);

/// The main window's caption: application title + "-前台销售 " + version.
QString posMainCaption(const QString& applicationTitle);
/// The suffix of the log-in window's caption in the counter program.
QString counterLoginCaptionSuffix();

/// The four status panels of `RefreshStatusInfo`.
struct PosStatus
{
    QString accountSet;
    QString operatorName;
    QString computer;
    QString birthdays;
};
/// Account set, operator and computer from the context, and the birthday reminder for the working
/// date and the `Birthdy_Alert_Days` text; a failed count leaves the reminder empty (and is logged).
PosStatus posStatus(foundation::Database* db, const foundation::OperatorContext& context, const QString& alertDaysText);
/// The first panel after a confirmed handover: "收银员：" + the operator code now signed in.
QString handoverPanel(const QString& operatorCode);

/// The log lines of the counter program's start and end.
inline const QString kEnterLog = QStringLiteral("进入系统(前台)");
inline const QString kExitLog = QStringLiteral("退出系统(前台)");

} // namespace pos_program
