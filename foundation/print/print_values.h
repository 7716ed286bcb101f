#pragma once
// The print variables every document window answers for the report engine: master fields, look-ups
// into partner, warehouse, product and settings rows, computed totals and balances, the amount in
// Chinese capital numerals and the case/loose-unit figures of the lines. Label and card printing of
// other windows use the same routine.

#include <QString>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;
struct PrintJob;

/// What `GetPrintValue` gives for a variable it does not know; the engine then keeps its own value.
inline const QString kUnknownPrintVariable = QStringLiteral("empty");

/// Whole cases and loose units of a line quantity.
struct CasesAndUnits
{
    double cases = 0;
    double units = 0;
};

/// The cases and loose units of line `row` (`SL`, `SPBM`) by the product's current units per case
/// (`BM_SP.MJSL`): cases = `SL`/`MJSL` truncated toward zero, units = the rest; without a positive
/// `MJSL`, no cases and all of `SL` loose. Throws DbError.
CasesAndUnits LineCasesAndUnits(const DataSet& lines, int row);

/// The amount in Chinese capital numerals ("壹仟贰佰叁拾肆元伍角陆分", "负壹拾贰元伍角", "零元整"); the
/// cents are rounded ties to even, and cents that round up to a whole unit carry into it (0.999 gives
/// "壹元整"). An amount whose whole part exceeds 2147483647 (or is not finite) gives the empty text.
QString MoneyToChinese(double amount);

/// The value of a print variable (letter case ignored) for a document: `master` is the document
/// master (its row 0), `lines` the document lines with `lineRow` the line being printed; either may be
/// null, and then the variables that need it give the empty text. `title` is the kind's title text
/// ("销售出库单"), `amount` the document's total or amount due (0 without one).
///
/// A bare name ("TITLE", "DXJE", "QZ_PRIOR", "BZSLHJ", …) or a qualified field reference
/// (`SQL_ZB."ID"`, `BM_WLDW."DH"`, `BM_SP."HWBH"`, `GG_XTBL."DWMC"`, …); `kUnknownPrintVariable` for a
/// name it does not know. A field a reference names must be a column of that table in the account
/// set's catalogue copy (`GG_TB_MX`) before it is read; password columns are never read and cost
/// columns are withheld from an operator without the cost right (both give the empty text).
/// Database errors of the look-ups are thrown (DbError) to the engine's value request.
QString GetPrintValue(const DataSet* master, const DataSet* lines, int lineRow, const QString& variable,
                      const QString& title, double amount);

/// The answer to a print variable as `PrintJob::variable` takes it: nullopt for one not known.
using PrintVariables = std::function<std::optional<QString>(const QString& variable)>;

/// `GetPrintValue` for a print job: the lines' current row is asked from `currentLine` (row 0 when it
/// is empty) at every request, and the catalogue columns of each looked-up table are read once per job.
PrintVariables documentPrintVariables(const DataSet* master, const DataSet* lines, std::function<int()> currentLine,
                                      const QString& title, double amount);

/// Lets a print job ask its variables through `documentPrintVariables`: sets the job's `variable`, and
/// its `rowChanged` (keeping any earlier one) so the current line follows the rows the engine reports
/// for the source named `linesSource`.
void setDocumentPrintVariables(PrintJob& job, const DataSet* master, const DataSet* lines, const QString& linesSource,
                               const QString& title, double amount);

} // namespace foundation
