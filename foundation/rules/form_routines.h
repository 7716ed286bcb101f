#pragma once
// Small services the windows of every subsystem share: report periods, look-up lists, code checks,
// the default document summary, the account set's user-defined fields, date texts and file helpers.
// Routines that read the database use the current account set of the data module. The widget side
// (combo boxes, date pickers, grids, keys) is in form_widgets.h.

#include "foundation/db/database.h"
#include "foundation/db/schema_statements.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace foundation {

class DataSet;

/// A period of days, both ends included.
struct DateRange
{
    QDate from;
    QDate to;
    bool operator==(const DateRange&) const = default;
};

/// The period names of the report windows in the order their combo lists them; the first, "时段选择",
/// chooses no period.
const QStringList& periodNames();

/// The days of a named period relative to `day` (the working date); nullopt for "时段选择", any other
/// text, or an invalid day, which leave the pickers as they are.
std::optional<DateRange> periodRange(const QString& period, const QDate& day);

/// The distinct non-null, non-empty values of the first column of "select distinct " + `selectText`.
/// `selectText` is program text (a column, "from" and conditions); values go in as `params`.
/// Throws DbError.
QStringList distinctItems(const QString& selectText, const Params& params = {});

/// `MC` of the row of code table `table` whose `BM` is `code`; empty for a null code, no row, a table
/// name that is not a plain identifier, or a failed query.
QString GetNameByCode(const QString& table, const QString& code);

/// `KMBM` of the first account role of `GG_KM` (in `ID` order) whose name `KMMC` ends with `name`;
/// empty when none. Throws DbError.
QString GetAccountCodeByName(const QString& name);

/// Opens the enabled employees (`BM`, `MC` of `BM_YG`, ordered by code); for the administrator a row
/// with the operator's code and name is added in memory, so that he can be chosen as handler.
/// Throws DbError.
void OpenEmployeeList(DataSet& employees);

/// Opens the enabled warehouses (every column of `BM_CK` plus the plain name as `MZ`, ordered by
/// code), within the operator's warehouse scope unless `mode` is "QX" or "DR". The first becomes the
/// operator's default warehouse when none is set. Names `MC` are indented by 4 blanks per level `CC`;
/// mode "ALL" adds the row "%" "全部" and sorts by code. Throws DbError.
void LoadWarehouseList(DataSet& warehouses, const QString& mode);

/// Opens a code-table query, indents every `MC` by 4 blanks per level `CC`, and for mode "ALL" adds
/// the row "%" "全部" and sorts by `BM`. Throws DbError.
void IndentCodeList(DataSet& codes, const QString& sql, const QString& mode, const Params& params = {});

/// Opens an account-title query (rows of `BM_KM`). Mode "fc" indents every `MC` by 2 blanks per level
/// `CC`. With a year (0 = none) the approved opening account-balance documents of that year are added
/// to the titles whose `ID` equals a line's `KMID`: the sums of all their lines increase `NC_JF`,
/// `NC_DF`, `LJ_JF` and `LJ_DF`, and the summed year-opening and opening balances on the lines' side
/// `FX` replace `NC` and `YE` when not 0. Everything stays in memory: nothing is pending afterwards.
/// Throws DbError.
void LoadAccountOpeningBalances(DataSet& accounts, const QString& sql, const QString& mode, int year,
                                const Params& params = {});

/// " where " + the trimmed condition without a leading "and" (any case; the blank after it stays);
/// empty for an empty condition.
QString ConditionToWhere(const QString& condition);

/// The condition with every table alias "Z." and "M." removed.
QString StripTableAliases(const QString& condition);

/// Sets `ZY` of the master's row to the name of the first `GG_PZ` kind whose `ShortName` starts with
/// `documentType`, without "单", followed by "[" + extra + "]" when an extra text is given. Nothing
/// changes when no kind matches. Throws DbError.
void SetDefaultSummary(const QString& documentType, DataSet& master, const QString& extra = {});

/// True, after the warning "该编码已存在!", when `table` holds a row with `BM` = `code`. A table
/// name that is not a plain identifier is refused (false, logged). Throws DbError.
bool CodeExists(const QString& table, const QString& code);

/// True when the query holds inserted, changed or deleted rows not yet written.
bool HasPendingChanges(const DataSet& query);

/// One user-defined line field of the account set (`GG_ZD`).
struct CustomField
{
    enum class Kind { Text, Number };
    QString name; ///< `MC`
    Kind kind = Kind::Text;
    int width = 0;    ///< `KD`: text width, or the number's precision
    int decimals = 0; ///< `XSW`
    QString caption;  ///< `SM`
};

/// The user-defined line fields in `XH` order; rows of another type than "字符型" or "数值型" are
/// left out. Throws DbError.
QList<CustomField> readCustomFields();

/// The working date as "yyyymmdd"; empty before the first log-in.
QString TodayYmd();
/// The date as "yyyymmdd".
QString FormatDateYmd(const QDate& date);

enum class FileTimeKind { Creation = 0, LastWrite = 1, LastAccess = 2 };
/// The file's time in local time, seconds rounded down to even; invalid when the file does not exist.
/// A file system that keeps no creation time gives the last write time for it.
QDateTime GetFileDate(const QString& path, FileTimeKind kind);

/// Copies `source` byte for byte to a new file `target` and returns true; returns false without
/// touching anything when the target exists, and false when the copy fails.
bool CopyFileIfAbsent(const QString& source, const QString& target);

} // namespace foundation
