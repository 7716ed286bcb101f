#pragma once
// The data a print format is designed with when no document window hands its own: the last stored
// document of the kind, else empty sample rows with the kind's columns. Also what the designer's field
// list offers: the fields of a print's sources with their catalogue captions, and the print variables.

#include "foundation/db/data_set.h"
#include "foundation/print/report_engine.h"

#include <QList>
#include <QString>

namespace foundation {

/// One entry of the designer's field list: `reference` goes between the brackets of an item's text.
struct FieldEntry
{
    QString group;     ///< the source's name, or "打印变量"
    QString reference; ///< `SQL_MX."SPMC"`, `TITLE`, …
    QString caption;   ///< "商品名称"; empty when the catalogue has none
};

/// The master (`SQL_ZB`) and lines (`SQL_MX`) of a document kind to design its format with.
class FormatSample
{
public:
    FormatSample() = default;
    FormatSample(const FormatSample&) = delete;
    FormatSample& operator=(const FormatSample&) = delete;

    /// Reads the last stored document of the kind (`<code>_ZB` by number, its `<code>_MX` lines),
    /// or, when there is none, one empty row of each with the catalogue's columns; a kind without
    /// tables of its own gets empty sources. Database errors throw DbError.
    void loadDocument(const QString& code, const QString& title);

    /// The designer's data as one action: `document` (the print of the window the design was asked
    /// from) when it has sources, else for a document kind the sample above; and the field list of
    /// that print. A database failure is shown (caption "提示") and leaves what was read so far.
    void prepareDesign(bool documentKind, const QString& code, const QString& title, const PrintJob* document);
    /// The print the designer fills its preview from, and its field list (after prepareDesign).
    const PrintJob& designJob() const { return m_job; }
    const QList<FieldEntry>& fieldEntries() const { return m_entries; }
    /// Whether a stored document was found.
    bool isStoredDocument() const { return m_stored; }

    const DataSet& master() const { return m_master; }
    const DataSet& lines() const { return m_lines; }
    /// A job over the sample: its sources and the document print variables.
    PrintJob job(const QString& formatPath) const;

private:
    QString m_code;
    QString m_title;
    DataSet m_master;
    DataSet m_lines;
    bool m_stored = false;
    PrintJob m_job;
    QList<FieldEntry> m_entries;
};

/// The field list of a print: every field of every source of the job with its caption from the
/// account set's catalogue copy (the kind's own table first, where the source names one: `SQL_ZB` is
/// `<code>_ZB`, `SQL_MX` `<code>_MX`), then, for a document kind (a code given), the document print
/// variables, and the page numbers. Database errors throw DbError; without an open account set the
/// captions stay empty, as they do without `withCaptions` (which reads nothing).
QList<FieldEntry> printFieldEntries(const PrintJob& job, const QString& code, bool withCaptions = true);

/// The bare print variables a document answers (`GetPrintValue`), with what they print.
const QList<FieldEntry>& documentPrintVariableEntries();

} // namespace foundation
