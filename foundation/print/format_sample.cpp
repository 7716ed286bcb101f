/*
 * Supplies the print designer with data to fill a format and with the list of fields that can go
 * into it. prepareDesign drives it: it copies the caller's print job, and when that has no sources
 * and a document is wanted, loadDocument fills two data sets and job wraps them. printFieldEntries
 * then turns the job's sources into entries, with captions from the catalogue table GG_TB_MX. A
 * job made here points to the object's own data sets, so the FormatSample has to outlive its use.
 */
#include "foundation/print/format_sample.h"

#include "foundation/db/database.h"
#include "foundation/db/dialect.h"
#include "foundation/db/report_failure.h"
#include "foundation/print/print_values.h"
#include "foundation/session/data_module.h"

#include <QHash>
#include <QSqlQuery>

namespace foundation {
namespace {

const QString kMasterSource = QStringLiteral("SQL_ZB");
const QString kLinesSource = QStringLiteral("SQL_MX");
const QString kVariablesGroup = QStringLiteral("打印变量");

/// Whether the catalogue copy lists the table; names from data reach SQL only after this.
bool catalogued(Database& db, const QString& table)
{
    // Both sides are compared in upper case, so the code `xsd` finds a catalogue row spelt
    // `XSD_ZB`.
    return db.scalar(QStringLiteral("select count(*) from GG_TB_ZB where upper(TableName)=:t"),
                     {{"t", table.toUpper()}})
               .toInt() > 0;
}

/// The catalogue's columns of a table, in their order, as spelt there.
QStringList catalogueColumns(Database& db, const QString& table)
{
    QStringList columns;
    QSqlQuery q = db.exec(QStringLiteral("select MC from GG_TB_MX where upper(TableName)=:t order by XH"),
                          {{"t", table.toUpper()}});
    while (q.next())
        columns << q.value(0).toString().trimmed();
    return columns;
}

/// Column name (upper case) → caption, the table's own captions over those of any other table.
QHash<QString, QString> captions(Database& db, const QString& table)
{
    // One unfiltered read fills both maps. In `own` a later duplicate replaces an earlier one, in
    // `any` the first caption met stays; the query has no order, so which one comes first is up to
    // the database.
    QHash<QString, QString> own;
    QHash<QString, QString> any;
    QSqlQuery q = db.exec(QStringLiteral("select TableName,MC,SM from GG_TB_MX"));
    while (q.next()) {
        const QString caption = q.value(2).toString().trimmed();
        // A row without a caption is passed over, so that it cannot hide a caption another row has
        // for the same column.
        if (caption.isEmpty())
            continue;
        const QString column = q.value(1).toString().trimmed().toUpper();
        if (q.value(0).toString().trimmed().compare(table, Qt::CaseInsensitive) == 0)
            own.insert(column, caption);
        else if (!any.contains(column))
            any.insert(column, caption);
    }
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        any.insert(it.key(), it.value());
    return any;
}

/// The kind's table a source is read from: `<code>_ZB` for the master, `<code>_MX` for the lines.
QString sourceTable(const QString& source, const QString& code)
{
    if (code.isEmpty())
        return {};
    if (source.compare(kMasterSource, Qt::CaseInsensitive) == 0)
        return code + QStringLiteral("_ZB");
    if (source.compare(kLinesSource, Qt::CaseInsensitive) == 0)
        return code + QStringLiteral("_MX");
    return {};
}

void emptyRow(DataSet& data, const QStringList& fields)
{
    data.setFields(fields);
    data.append();
}

} // namespace

void FormatSample::loadDocument(const QString& code, const QString& title)
{
    m_code = code;
    m_title = title;
    // Reset first, so that a load that throws or finds nothing does not go on reporting an earlier
    // document as stored.
    m_stored = false;
    Database& db = dm().accountSet();
    const QString master = code + QStringLiteral("_ZB");
    const QString lines = code + QStringLiteral("_MX");
    // Table names made from the code reach SQL only when the catalogue copy lists them.
    const bool catalogue = db.hasTable(QStringLiteral("GG_TB_ZB")) && db.hasTable(QStringLiteral("GG_TB_MX"));
    // The order of the tests matters: catalogued queries GG_TB_ZB, so it runs only once that table
    // is known to exist, and hasTable then confirms that the listed table is really there.
    const bool hasMaster = catalogue && catalogued(db, master) && db.hasTable(master);
    const bool hasLines = catalogue && catalogued(db, lines) && db.hasTable(lines);
    if (hasMaster) {
        // Descending by ID and cut to one row, this reads the document with the highest ID. A
        // table without rows leaves m_stored false and leads to the empty sample below.
        m_master.open(db, QStringLiteral("select * from ") + master + QStringLiteral(" order by ID") +
                              db.dialect().textOrder() + QStringLiteral(" desc") + db.dialect().limit(1));
        m_stored = m_master.rowCount() > 0;
    }
    if (m_stored && hasLines) {
        // XH goes into the order only when the catalogue lists it for the lines table, since
        // ordering by a column the table lacks would make the query fail.
        const bool numbered = catalogueColumns(db, lines).contains(QStringLiteral("XH"), Qt::CaseInsensitive);
        m_lines.open(db,
                     QStringLiteral("select * from ") + lines + QStringLiteral(" where ID=:id") +
                         (numbered ? QStringLiteral(" order by XH") : QString()),
                     {{"id", m_master.value(0, QStringLiteral("ID"))}});
    }
    if (!m_stored) {
        // Nothing stored yet: one empty row of each shows the layout with its fixed texts.
        emptyRow(m_master, hasMaster ? catalogueColumns(db, master) : QStringList());
        emptyRow(m_lines, hasLines ? catalogueColumns(db, lines) : QStringList());
    } else if (!hasLines) {
        // A stored master without a lines table: the lines get an empty field list, so that fields
        // of an earlier load do not appear beside this document.
        m_lines.setFields({});
    }
}

PrintJob FormatSample::job(const QString& formatPath) const
{
    PrintJob job;
    job.formatPath = formatPath;
    job.sources = {{kMasterSource, &m_master}, {kLinesSource, &m_lines}};
    // The amount a document prints in words: as most document windows hand it.
    double amount = 0;
    // The first of these fields that exists wins, whatever its value: a master with YJS = 0 and
    // ZJE = 50 gives 0. With none of them the amount stays 0.
    for (const char* field : {"YJS", "ZJE", "ZHJ"})
        if (m_master.rowCount() > 0 && m_master.hasField(QLatin1String(field))) {
            amount = m_master.value(0, QLatin1String(field)).toDouble();
            break;
        }
    setDocumentPrintVariables(job, &m_master, &m_lines, kLinesSource, m_title, amount);
    return job;
}

void FormatSample::prepareDesign(bool documentKind, const QString& code, const QString& title, const PrintJob* document)
{
    // Job and list are replaced before the guarded action starts, so a failure cannot leave those
    // of an earlier call in place.
    m_job = document ? *document : PrintJob();
    m_entries.clear();
    (void)reportFailure(QStringLiteral("提示"), [&] {
        // A job handed in without sources counts as none and is replaced as a whole, its other
        // settings included.
        if (documentKind && m_job.sources.isEmpty()) {
            loadDocument(code, title);
            m_job = job(QString());
        }
        m_entries = printFieldEntries(m_job, documentKind ? code : QString());
    });
}

QList<FieldEntry> printFieldEntries(const PrintJob& job, const QString& code, bool withCaptions)
{
    QList<FieldEntry> entries;
    Database* db = withCaptions ? dm().mainConnection() : nullptr;
    for (const PrintSource& source : job.sources) {
        if (!source.data)
            continue;
        // For a source other than SQL_ZB and SQL_MX the table name is empty, and its captions come
        // from columns of the same name in other tables.
        const QHash<QString, QString> named = db && db->hasTable(QStringLiteral("GG_TB_MX"))
                                                  ? captions(*db, sourceTable(source.name, code))
                                                  : QHash<QString, QString>();
        for (const QString& field : source.data->fieldNames()) {
            // Upper case matches the keys captions builds: the field `spmc` of SQL_MX becomes
            // `SQL_MX."SPMC"`, and a column without a key gets an empty caption.
            const QString column = field.toUpper();
            entries.append({source.name, QStringLiteral("%1.\"%2\"").arg(source.name, column), named.value(column)});
        }
    }
    if (!code.isEmpty())
        entries += documentPrintVariableEntries();
    // The engine's own page numbers, in every format.
    entries.append({kVariablesGroup, QStringLiteral("PAGE#"), QStringLiteral("页码")});
    entries.append({kVariablesGroup, QStringLiteral("TOTALPAGES"), QStringLiteral("总页数")});
    return entries;
}

const QList<FieldEntry>& documentPrintVariableEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<FieldEntry> entries = [] {
        const std::pair<const char*, const char*> variables[] = {
            {"TITLE", "单据标题"},
            {"DXJE", "合计金额大写（带￥金额）"},
            {"DX", "金额大写"},
            {"JQH", "机器号"},
            {"NOW", "当前日期时间"},
            {"CZYBM", "操作员编码"},
            {"RECORDCOUNT", "明细行数"},
            {"PMGG", "品名规格"},
            {"ZQHJ", "折前合计"},
            {"YJHJ", "原价合计"},
            {"LSJHJ", "零售价合计"},
            {"ZK_ADD_TJ", "总折扣+调减额"},
            {"HY_ZKL", "会员折扣率"},
            {"HY_ZKE", "会员折扣额"},
            {"QZ_ALL", "往来余额"},
            {"QZ_PRIOR", "本单以前的往来余额"},
            {"CZ_ALL", "储值卡余额"},
            {"CZ_PRIOR", "本单以前的储值卡余额"},
            {"HYKH", "会员卡号"},
            {"DWLB", "单位类别"},
            {"HYJB", "会员级别"},
            {"KCSL", "库存数量"},
            {"HWBH", "货位编号"},
            {"KHSPBM", "客户商品编码"},
            {"BZSL_JS", "整件数"},
            {"BZSL_SS", "散装数"},
            {"BZSL_DW", "整件散装数（带单位）"},
            {"BZSLHJ", "整件散装数合计"},
        };
        QList<FieldEntry> list;
        for (const auto& [name, caption] : variables)
            list.append({kVariablesGroup, QLatin1String(name), QString::fromUtf8(caption)});
        return list;
    }();
    return entries;
}

} // namespace foundation
