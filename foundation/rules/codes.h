#pragma once
// Services every code-table grid shares: the next free code of a new row, the refusal to delete a
// code that other tables still use, the default member level, the duplicate-barcode question and
// the barcode catalogue look-up that pre-fills a new product. Also two small message-box helpers.
// Database work goes through the current account set of the data module; the barcode catalogue is
// a separate SQLite file opened for each look-up.

#include "foundation/core/prompter.h"

#include <QString>

#include <optional>

namespace foundation {

class DataSet;

/// Sets `code` to the next free `BM` of `table` within a class of codes, or to an empty text when
/// none can be made (a code that is not a number, or a result that is already stored).
///
/// On entry `code` is the code of the last row the window holds (may be empty); it is used as the
/// base when it sorts after the largest stored code of the class or is longer. `rule` narrows the
/// code space: empty for the whole table; "fl", "ck", "dq", "smz", "cmz", "ssks" compare that
/// column with `classValue`; "lx" and "dwlx" compare `LX`/`DWLX` with `classValue` as a number;
/// "ssbm" and "lb" take the rows whose `SSBM`/`LB` begins with `classValue`. With no base the
/// result is `firstCode` (class "*") or `classValue` + `firstCode`, without further test. A base
/// that begins with `classValue` has the rest after it counted up, keeping its width with leading
/// zeros (wider when it overflows); any other base is counted up as a whole. An unknown rule or a
/// table name that is not a plain identifier gives an empty code (logged). Throws DbError.
void GetNextCode(QString& code, const QString& classValue, const QString& firstCode, const QString& rule,
                 const QString& table);

/// True, after the warning "该[" + caption + "]在[" + display name + "]中已使用，不能删除！"
/// (caption "提示："), when a table that the account set's catalogue copy (`GG_TB_MX`) lists with
/// the column `column` holds a row whose column equals `code`; the display name is the table's
/// `DisplayName` in `GG_TB_ZB`. Catalogue tables that are missing from the database, or lack the
/// column there, are passed over. Throws DbError.
bool CodeInUse(const QString& column, const QString& code, const QString& caption);

/// The default level of new members: the `BM_HYJB` row with the largest `ZK`, the lowest `BM`
/// among equals, gives `level` (`BM`), `priceColumn` (`JG`) and `discount` (`ZK`). Without levels
/// `priceColumn` is "零售价", `discount` 100 and `level` stays as it was. Throws DbError.
void GetTopMemberLevel(QString& level, QString& priceColumn, double& discount);

/// The barcode catalogue's one table: `CodeBar`, keyed by the barcode `TM`, holding the name,
/// attributes, unit and prices under the names of the product columns.
const QString& barcodeCatalogueTableSql();

/// Handles a barcode typed into row `row` of the product query `products` (rows of `table`).
/// True: the caller must not store the typed text, because the user refused it (a code-bearing row
/// and another product of `table` with the barcode: "该条码已被[name(code)]使用，您确信输入正确吗?"
/// answered No) or because a 13-character barcode was found in the barcode catalogue and every
/// catalogue field that is also a field of `products` was copied into the row. False: the caller
/// stores the text. The catalogue file is the setting `CodeBarStorage` of section `Public`
/// (default "DB_Codebar.db"; a bare name lies in the data folder, ".db" is added when there is no
/// extension); no setting, no file or an unreadable file count as "not found". Throws DbError for
/// the account set's own query.
bool CheckBarcode(DataSet& products, int row, const QString& table, const QString& barcode);

/// True when a code or number a clerk typed holds a control character (a tab, line break, escape or
/// any other of Unicode's control category): such a code cannot be shown, printed or typed again.
bool HasControlCharacters(const QString& code);

/// The buttons, icon and default button of a message box. Without a default button the box's
/// first button is the default.
struct BoxStyle
{
    Buttons buttons = Buttons::Ok;
    MessageIcon icon = MessageIcon::Information;
    std::optional<Answer> preselected;
};

/// Shows `text` captioned `caption` in a box of the given style and returns its answer (Ok for a
/// box with the OK button alone).
Answer ShowMessageText(const QString& text, const QString& caption, const BoxStyle& style = {});

/// Shows action + "原因：" + reason captioned `caption` and returns the answer.
Answer ShowFailureMessage(const QString& action, const QString& reason, const BoxStyle& style, const QString& caption);

} // namespace foundation
