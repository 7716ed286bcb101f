#pragma once
// Pinyin initials of Chinese names, so that code-table rows can be found by typing Latin letters.
// A character is judged by its GBK form: GB2312 level 1 (ordered by pinyin) by code ranges, level 2
// (ordered by radical) from the shipped table, and every other character from the account set's
// extra initials `GG_HZ`.

#include <QString>

namespace foundation {

class DataSet;

/// The initial of one double-byte GBK character whose lead byte is 0xA0 or above: a capital letter,
/// a space (three level-2 radicals), or empty when none is known. A lead byte outside the two GB2312
/// levels looks the character up in `GG_HZ` of the main connection; throws DbError on failure.
QString GetPinyinInitial(unsigned char lead, unsigned char trail);

/// The pinyin initials of a text: ASCII characters are kept as they are, each Chinese character
/// gives its initial, and a character without a GBK form or without a known initial gives nothing.
/// Only characters outside both GB2312 levels reach the database; throws DbError on failure.
QString GetPinyin(const QString& text);

/// After the operator agrees, sets `initialsField` to `GetPinyin` of `nameField` on every row of the
/// set's view and writes all pending changes of the set to the main connection in one transaction,
/// then reports the outcome. A failure is reported and leaves the set's edits pending. True once
/// written.
bool RebuildPinyin(const QString& nameField, const QString& initialsField, DataSet& query);

} // namespace foundation
