#pragma once
// Enabling an account set ends its set-up and starts the accounting periods; cancelling returns it
// to the set-up so that opening balances can be entered again. This owns the four period fields of
// the settings row `GG_XTBL` (`QYBJ`, `QYND`, `QYYF`, `DQYF`) as the window `TFormZT_QY` sets them.
// The month-end and year-end carry-overs and the data clearing read and move the same fields.

#include <QString>

namespace foundation {
class Prompter;
} // namespace foundation

namespace administration {

class AccountSetEnabling
{
public:
    explicit AccountSetEnabling(foundation::Prompter& prompter);

    /// Reads the settings row; false after the failure was shown.
    bool open();

    bool enabled() const { return m_enabled; }
    /// The year and month as typed; they are stored by the action, and only while not enabled.
    QString yearText;
    QString monthText;
    int currentMonth() const { return m_currentMonth; }
    /// "帐套启用" or "帐套取消启用": the caption of the action button and of its messages.
    QString actionCaption() const;
    /// "帐套未启用" or "帐套已启用".
    QString stateText() const;

    /// `BitBtn1Click`: with the other right `ZTQY` (enabling) or `ZTQXQY` (cancelling), after the
    /// confirmation, writes the row in one transaction: the flag, the current month set to the
    /// enabling month and, when enabling, the typed year and month, which must be a year of four
    /// digits and a month from 1 to 12 ("[启用年度]不正确！", "[启用月份]不正确！"). The operator
    /// context takes the stored values. `owner` is the asking window, for the rights refusal. True
    /// when the state changed.
    bool toggle(const void* owner);

private:
    foundation::Prompter& m_prompter;
    int m_id = 0;
    bool m_enabled = false;
    int m_year = 0;
    int m_month = 0;
    int m_currentMonth = 0;
};

} // namespace administration
