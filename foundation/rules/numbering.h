#pragma once
// Document numbers: today's prefix (working date "yymmdd", operator code, account-set part) and a
// four-digit serial kept per operator, document type and day in `GG_LSH`. Every document window
// draws its new numbers here and steps to the prior and next document through here. The routines
// work on the data module's current account set and are called from the user-interface thread.

#include <QString>

namespace foundation {

/// Width of the document masters' `ID` columns, used when the catalogue copy names none.
inline constexpr int kDocumentIdWidth = 16;

enum class NeighbourDirection { Prior, Next };

/// The number a new document of type `type` ("RKD", "XSD", …) gets: today's prefix and the serial
/// one above the one stored for the operator, type and day ("0001" when nothing is stored; the
/// day's row is then created). Nothing is reserved: until a document with the number is saved and
/// committed, every draw returns the same number. A serial past 9999, or a number longer than the
/// `ID` column of `<type>_ZB` (its width from `GG_TB_MX`, else `kDocumentIdWidth`), is refused with
/// a message and gives an empty text. Database errors reach the caller.
QString GetNextDocumentNo(const QString& type);

/// Stores the serial (last four characters) of a newly saved document as the day's serial of the
/// operator and type. A serial that is not a number is ignored, and the stored serial never goes
/// down, so a hand-typed lower number cannot make a later new number repeat a saved one.
void CommitDocumentNo(const QString& type, const QString& number);

/// The number of the saved document before or after `current` within the operator's scope (own
/// documents without `SEE_ALL_DJ`, the warehouse scope for warehouse documents). When there is none:
/// next gives today's prefix + "0001" for a number of another prefix and the following serial for
/// one of today's prefix (9999 wraps to 0001); prior gives the preceding serial for today's prefix
/// (0001 wraps to 9999) and otherwise shows "不好意思，前面已经没有单据了！" and returns `current`.
/// An empty `current` gives an empty result.
QString NeighbourDocumentId(const QString& type, const QString& current, NeighbourDirection direction);

} // namespace foundation
