#pragma once
// The rules of the source-document picker apart from its window: the documents of one master table
// that a document window may copy from or refer to, listed into the caller's own master query —
// the approved ones of a period (optionally only the caller's partner's), or every one whose number
// begins with a typed prefix — and the remembered state of the partner limit.
// Database work goes through the current account set of the data module.

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;

/// How much of the picker its caller shows: everything, the list by period only (no number box), or
/// the number box and the list only.
enum class SourcePickerMode { Full = 0, WithoutNumber = 1, NumberOnly = 2 };

/// `LIMIT_WLDW` of section `Public` of Default.ini (default false): whether the list was last limited
/// to the caller's partner.
bool limitToPartnerSetting();
/// Writes `LIMIT_WLDW` and saves Default.ini.
void saveLimitToPartnerSetting(bool limit);

/// Whether `table` may be named in the picker's SQL: a plain identifier that the account set's
/// catalogue copy `GG_TB_ZB` lists. Throws DbError.
bool isCatalogueTable(const QString& table);

/// The picker's list over the caller's master query, which the caller owns: the picker replaces its
/// rows and leaves it closed (empty) when it finishes; the caller then reads the chosen document.
class SourceDocumentPicker
{
public:
    /// `table` is the document master table (such as `RKD_ZB`), `partnerCode` the caller's partner
    /// (may be empty).
    SourceDocumentPicker(DataSet& documents, const QString& table, const QString& partnerCode);
    SourceDocumentPicker(const SourceDocumentPicker&) = delete;
    SourceDocumentPicker& operator=(const SourceDocumentPicker&) = delete;

    DataSet& documents() { return m_documents; }
    const DataSet& documents() const { return m_documents; }
    const QString& table() const { return m_table; }
    const QString& partnerCode() const { return m_partnerCode; }
    bool hasPartner() const { return !m_partnerCode.isEmpty(); }
    /// Whether the list holds the result of a load; a typed number and finishing close it.
    bool isOpen() const { return m_open; }

    /// The approved documents dated from `from` 00:00:00 to `to` 23:59:59, in date and number order;
    /// only the caller's partner's when `limitToPartner` and a partner was given. False (the list
    /// closed) when the table is refused, or after a database failure's warning. The hourglass shows
    /// while it reads.
    bool loadPeriod(const QDate& from, const QDate& to, bool limitToPartner);
    /// Every document whose number begins with `prefix` (taken literally), approved or not, of any
    /// date and partner, in number order. False (the list closed) when the table is refused, or after
    /// a database failure's warning. The hourglass shows while it reads.
    bool loadNumberPrefix(const QString& prefix);
    /// Empties the list.
    void close();

    /// Typing into the number box: the list closes and the box counts as changed.
    void numberTyped();
    /// Leaving the number box: a changed, non-empty box lists the documents whose number begins with
    /// its text (`loadNumberPrefix`). True when the list was loaded.
    bool numberLeft(const QString& text);
    /// The number box was cleared by the program, not typed into.
    void forgetTypedNumber() { m_numberChanged = false; }

    /// `ID` of a row of the open list; nullopt when the list is closed, the row is outside it or its
    /// number is empty.
    std::optional<QString> numberAt(int row) const;

    /// Closing the picker: with a partner the state of the limit is remembered in `LIMIT_WLDW`; the
    /// list is closed.
    void finish(bool limitToPartner);

private:
    /// The table as it stands in SQL; empty when it is refused (logged).
    QString checkedTable();
    /// Closes the list and opens it with `open`, the one place a failed load is warned of.
    bool load(const std::function<bool()>& open);
    bool openPeriod(const QDate& from, const QDate& to, bool limitToPartner);
    bool openNumberPrefix(const QString& prefix);

    DataSet& m_documents;
    QString m_table;
    QString m_partnerCode;
    std::optional<bool> m_tableKnown;
    bool m_open = false;
    bool m_numberChanged = false;
};

} // namespace foundation
