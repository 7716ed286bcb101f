/*
 * Turns the variable names of a print format into text, and amounts into Chinese money words. A
 * name with a dot goes to a table lookup that reads the master dataset or a catalogued database
 * table; a plain name is offered to a chain of handlers until one knows it. Three outcomes must
 * stay apart: a text, an empty text for a known name with nothing to show, and
 * kUnknownPrintVariable for a name no handler knows. The lookups go through the account set of
 * dm(), and catalogue columns are cached for the life of one variable function.
 * setDocumentPrintVariables ties this to a print job, where row changes decide which line the line
 * variables read.
 */
#include "foundation/print/print_values.h"

#include "foundation/core/clock.h"
#include "foundation/core/rounding.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/data_module.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <memory>
#include <utility>

namespace foundation {
namespace {

// Columns withheld from an operator without the cost right.
const QString kCostColumns = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML]");
// Figures computed from stored columns are given at the 4 decimals those columns hold, so the binary
// noise of a difference ("0.0499999999999989") never reaches paper.
constexpr int kFigureDecimals = 4;
// MoneyToChinese gives an empty text for larger whole parts. The limit has ten digits, so the
// thirteen places of kPlaceUnits are enough for each amount that is written out.
constexpr double kLargestWholePart = 2147483647.0;

// Indexed by digit value, so the character at position n must be the word for n.
const QString kDigitNames = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Aligned from the right: the last character belongs to the last digit. wholePartInWords also
// takes 万 from the front, 亿 from index 4 and 元 from the back, so a change of order or length must
// be carried over there.
const QString kPlaceUnits = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元");

QString numberText(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3, where seventeen
    // digits would show 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

QString figureText(double value)
{
    // Rounding comes first because numberText alone still shows noise that a subtraction has moved
    // into the first fifteen digits.
    return numberText(roundToDecimals(kFigureDecimals, value));
}

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Floating-point values need their own branch to get the fifteen-digit text; integers and
    // strings fall through to QVariant's own conversion.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

/// A datetime column's value: most of them (the document dates) hold a day, and print without a
/// time when theirs is midnight. SQLite gives the stored text, PostgreSQL a date-time.
QString dateTimeColumnText(const QVariant& value)
{
    const QDateTime moment = toDateTime(value);
    // A text that does not parse as a date is printed as stored instead of being lost.
    if (!moment.isValid())
        return valueText(value);
    if (moment.time() == QTime(0, 0))
        return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dateTimeText(moment);
}

bool isDateTimeColumn(const CatalogueColumn& column)
{
    return column.type.compare(u"datetime", Qt::CaseInsensitive) == 0;
}

/// Whether a field of the document's master is a datetime column: the master tables (`<KIND>_ZB`)
/// share their field names, so the catalogue is asked for the name among them.
bool isMasterDateTimeField(const QString& field)
{
    // Asks the database on each call. One matching _ZB table is enough, whichever document kind is
    // being printed.
    QSqlQuery query = dm().accountSet().exec(QStringLiteral("select TableName,LX from GG_TB_MX where upper(MC)=:mc"),
                                             {{"mc", field.toUpper()}});
    while (query.next())
        if (query.value(0).toString().trimmed().toUpper().endsWith(u"_ZB") &&
            query.value(1).toString().trimmed().compare(u"datetime", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

/// First column of the first row; nullopt when there is no row.
std::optional<QVariant> firstValue(const QString& sql, const Params& params = {})
{
    // A row whose first column is null still gives a value, a null QVariant; only a missing row
    // gives nullopt. The balances in partnerValue depend on the difference, while firstText turns
    // both into an empty text.
    QSqlQuery query = dm().accountSet().exec(sql, params);
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

QString firstText(const QString& sql, const Params& params = {})
{
    return valueText(firstValue(sql, params).value_or(QVariant()));
}

// Columns no print format may show, whatever the catalogue says of them.
bool isSecretColumn(const QString& field, const CatalogueColumn* column)
{
    // MM must be the whole name, since two letters could occur inside harmless names, while PASS
    // and PWD count anywhere in it. The catalogue comment is a second test, used only when the
    // caller has a column.
    const QString name = field.toUpper();
    if (name == u"MM" || name.contains(u"PASS") || name.contains(u"PWD"))
        return true;
    return column && (column->comment.contains(u"密码") || column->comment.contains(u"口令"));
}

bool isWithheld(const QString& field, const CatalogueColumn* column)
{
    if (isSecretColumn(field, column))
        return true;
    // The brackets force a whole-name match: JJ is found as [JJ] but not inside [CBJJ]. The search
    // is case-sensitive, so the field must arrive in upper case, as PrintValues::value makes it.
    return dm().context().costHidden && kCostColumns.contains(u'[' + field + u']');
}

/// A table looked up by a qualified reference: which table, and which code selects its row.
struct ReferenceTable
{
    // The name before the dot in a format, which may differ from the table read: BM_DCCK and
    // BM_DRCK both read BM_CK, each with its own master field as the code.
    const char* source;
    const char* table;
    // Master takes the code from the document's master row, Line from the current line, and None
    // reads the first row of the table without a condition.
    enum class Key { None, Master, Line } key;
    const char* keyField;
};

constexpr ReferenceTable kReferenceTables[] = {
    {"BM_WLDW", "BM_WLDW", ReferenceTable::Key::Master, "DWBM"},
    {"BM_CK", "BM_CK", ReferenceTable::Key::Master, "CKBM"},
    {"BM_DCCK", "BM_CK", ReferenceTable::Key::Master, "DCCKBM"},
    {"BM_DRCK", "BM_CK", ReferenceTable::Key::Master, "DRCKBM"},
    {"BM_SP", "BM_SP", ReferenceTable::Key::Line, "SPBM"},
    {"GG_XTBL", "GG_XTBL", ReferenceTable::Key::None, nullptr},
};

/// The catalogue copy's columns of the tables a print looks into, read once per table.
using CatalogueCache = QHash<QString, QList<CatalogueColumn>>;

const CatalogueColumn* catalogueColumn(CatalogueCache& cache, const QString& table, const QString& field)
{
    // A table without catalogue rows is cached as an empty list, so it is not queried again. The
    // returned pointer leads into the cached list and must not be used after the cache is gone.
    auto it = cache.find(table);
    if (it == cache.end()) {
        QList<CatalogueColumn> columns;
        QSqlQuery query = dm().accountSet().exec(
            QStringLiteral("select * from GG_TB_MX where TableName=:t order by XH"), {{"t", table}});
        while (query.next())
            columns << catalogueColumnFrom(query.record());
        it = cache.insert(table, columns);
    }
    for (const CatalogueColumn& column : *it)
        if (column.name.compare(field, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

/// One variable request: the document's datasets, its line and the catalogue cache of the job.
class PrintValues
{
public:
    // Keeps the dataset pointers and a reference to the cache without owning them, so they must
    // outlive the object. The callers build one per request and drop it at once.
    PrintValues(const DataSet* master, const DataSet* lines, int lineRow, CatalogueCache& cache)
        : m_master(master), m_lines(lines), m_lineRow(lineRow), m_cache(cache)
    {
    }

    QString value(const QString& variable, const QString& title, double amount);

private:
    // A dataset without rows counts as no master, so figures print empty instead of 0.
    bool hasMaster() const { return m_master && m_master->rowCount() > 0; }
    bool hasLine() const { return m_lines && m_lineRow >= 0 && m_lineRow < m_lines->rowCount(); }
    // Null without a master or a line to read from.
    QVariant master(const char* field) const
    {
        return m_master ? m_master->value(0, QLatin1String(field)) : QVariant();
    }
    QVariant line(const char* field) const
    {
        return m_lines ? m_lines->value(m_lineRow, QLatin1String(field)) : QVariant();
    }
    double masterNumber(const char* field) const { return master(field).toDouble(); }
    double lineNumber(const char* field) const { return line(field).toDouble(); }
    // The code is bound as text under the name bm, so a statement used with it must contain :bm.
    Params masterCode(const char* field) const { return {{"bm", master(field).toString()}}; }

    QString reference(const QString& source, const QString& field);
    QString tableReference(const ReferenceTable& table, const QString& field);
    std::optional<QString> documentValue(const QString& name, const QString& title, double amount) const;
    std::optional<QString> masterFigure(const QString& name) const;
    std::optional<QString> lineFigure(const QString& name) const;
    std::optional<QString> partnerValue(const QString& name) const;
    std::optional<QString> stockValue(const QString& name) const;

    const DataSet* m_master;
    const DataSet* m_lines;
    int m_lineRow;
    CatalogueCache& m_cache;
};

QString PrintValues::value(const QString& variable, const QString& title, double amount)
{
    // Upper case here lets the handlers, the cost column list and the column name pattern compare
    // without regard to how the format spells a name.
    const QString name = variable.toUpper();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        // The engine names a dataset field as source."FIELD": the quotes go, then the blanks.
        const QString quoted = name.mid(dot + 1);
        // The first and last characters are cut as the quotes, so sql_zb."dwbm" becomes source
        // SQL_ZB and field DWBM. Fewer than two characters give an empty field, which reference
        // reports as unknown.
        const QString field = quoted.size() < 2 ? QString() : quoted.mid(1, quoted.size() - 2).trimmed();
        return reference(name.left(dot).trimmed(), field);
    }
    // A handler returns nullopt to pass the name on, while an empty text ends the search. A
    // handler that returned an empty text for a foreign name would hide the ones after it.
    for (auto part :
         {&PrintValues::masterFigure, &PrintValues::lineFigure, &PrintValues::partnerValue, &PrintValues::stockValue})
        if (std::optional<QString> found = (this->*part)(name))
            return *found;
    return documentValue(name, title, amount).value_or(kUnknownPrintVariable);
}

QString PrintValues::reference(const QString& source, const QString& field)
{
    static const QRegularExpression columnName(QStringLiteral("^[A-Z0-9_]+$"));
    // Refuses an empty field and anything but ASCII letters, digits and underscores before a
    // dataset or the catalogue is asked.
    if (!columnName.match(field).hasMatch())
        return kUnknownPrintVariable;
    if (source == u"SQL_ZB") {
        if (!m_master)
            return {};
        if (!m_master->hasField(field))
            return kUnknownPrintVariable;
        // No catalogue column is at hand for a master field, so only its name decides here; the
        // test on the column comment applies to the table references.
        if (isWithheld(field, nullptr))
            return {};
        const QVariant stored = m_master->value(0, field);
        // The value is parsed first because isMasterDateTimeField costs a query; a value that is
        // no date skips it. The catalogue check then keeps text that merely looks like a date from
        // being reformatted.
        if (toDateTime(stored).isValid() && isMasterDateTimeField(field))
            return dateTimeColumnText(stored);
        return valueText(stored);
    }
    for (const ReferenceTable& table : kReferenceTables)
        if (source == QLatin1String(table.source))
            return tableReference(table, field);
    return kUnknownPrintVariable;
}

QString PrintValues::tableReference(const ReferenceTable& table, const QString& field)
{
    const QString tableName = QLatin1String(table.table);
    // The field goes into the statement's text, so only a catalogued column of the table is read.
    const CatalogueColumn* column = catalogueColumn(m_cache, tableName, field);
    if (!column)
        return kUnknownPrintVariable;
    // A withheld column prints empty rather than as unknown, and the check stands before the
    // statement so that its value is not read at all.
    if (isWithheld(field, column))
        return {};
    // Uses the column name as the catalogue spells it, quoted by the dialect, not the upper-case
    // name from the format.
    QString sql = QStringLiteral("select ") + dm().accountSet().dialect().identifier(column->name) +
                  QStringLiteral(" from ") + tableName;
    Params params;
    if (table.key != ReferenceTable::Key::None) {
        const bool master = table.key == ReferenceTable::Key::Master;
        if (master ? !hasMaster() : !hasLine())
            return {};
        // The local flag master hides the member function of the same name, hence this->.
        const QVariant code = master ? this->master(table.keyField) : line(table.keyField);
        sql += QStringLiteral(" where BM=:bm");
        params << Param("bm", code.toString());
    }
    if (isDateTimeColumn(*column))
        return dateTimeColumnText(firstValue(sql, params).value_or(QVariant()));
    return firstText(sql, params);
}

std::optional<QString> PrintValues::documentValue(const QString& name, const QString& title, double amount) const
{
    const OperatorContext& context = dm().context();
    if (name == u"TITLE")
        return context.companyShortName + title;
    if (name == u"DXJE") {
        // A zero amount leaves the figure blank after the sign. An amount of 12.5 gives 合计：壹拾贰元伍角
        // ￥12.50.
        const QString figure = amount == 0 ? QString() : QString::number(amount, 'f', 2);
        return QStringLiteral("合计：") + MoneyToChinese(amount) + QStringLiteral(" ￥") + figure;
    }
    if (name == u"DX")
        return MoneyToChinese(amount);
    if (name == u"JQH")
        return context.computerName;
    if (name == u"NOW")
        return clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (name == u"CZYBM")
        return context.operatorCode;
    if (name == u"RECORDCOUNT")
        return m_lines ? QString::number(m_lines->rowCount()) : QString();
    return std::nullopt;
}

std::optional<QString> PrintValues::masterFigure(const QString& name) const
{
    double figure = 0;
    if (name == u"ZQHJ" || name == u"YJHJ")
        figure = masterNumber("ZHJ") + masterNumber("ZZK");
    else if (name == u"LSJHJ")
        figure = masterNumber("ZHJ") - masterNumber("ZSE") + masterNumber("YHE");
    else if (name == u"ZK_ADD_TJ")
        figure = masterNumber("TJE") + masterNumber("ZZK");
    else
        return std::nullopt;
    // The sum is formed even without a master, from fields that then count as 0, and is dropped
    // here.
    return hasMaster() ? figureText(figure) : QString();
}

std::optional<QString> PrintValues::lineFigure(const QString& name) const
{
    static const QStringList names{QStringLiteral("PMGG"),    QStringLiteral("HY_ZKL"),  QStringLiteral("HY_ZKE"),
                                   QStringLiteral("BZSL_JS"), QStringLiteral("BZSL_SS"), QStringLiteral("BZSL_DW"),
                                   QStringLiteral("BZSLHJ")};
    // Names are checked before the line, so that a known name without a current line prints empty
    // while a foreign name still reaches the next handler.
    if (!names.contains(name))
        return std::nullopt;
    // The totals run over all lines and need no current one, so they come before the hasLine
    // check. Each line costs a query for its case size.
    if (name == u"BZSLHJ") {
        if (!m_lines)
            return QString();
        CasesAndUnits total;
        for (int row = 0; row < m_lines->rowCount(); ++row) {
            const CasesAndUnits line = LineCasesAndUnits(*m_lines, row);
            total.cases += line.cases;
            total.units += line.units;
        }
        return QStringLiteral("整件数合计:") + figureText(total.cases) + QStringLiteral("  散装数合计:") +
               figureText(total.units);
    }
    if (!hasLine())
        return QString();
    if (name == u"PMGG")
        return line("SPMC").toString() + line("SX01").toString();
    if (name == u"HY_ZKL") {
        // The unit price as a percentage of DJ_LSJ: DJ 80 against 100 gives 80. Without a positive
        // DJ_LSJ there is nothing to divide by, and the stored ZK is printed.
        const double retail = lineNumber("DJ_LSJ");
        if (retail > 0)
            return numberText(RoundDecimals(4, std::nullopt, lineNumber("DJ") / retail * 100));
        return valueText(line("ZK"));
    }
    // The line's value at DJ_LSJ less its amount: 10 × 3 with JE 27 gives 3. The product is
    // rounded to cents before the subtraction.
    if (name == u"HY_ZKE")
        return figureText(RoundDecimals(2, std::nullopt, lineNumber("DJ_LSJ") * lineNumber("SL")) - lineNumber("JE"));
    const CasesAndUnits split = LineCasesAndUnits(*m_lines, m_lineRow);
    if (name == u"BZSL_JS")
        return figureText(split.cases);
    if (name == u"BZSL_SS")
        return figureText(split.units);
    // Reached only for BZSL_DW, the one listed name left; 2 cases and 5 units print as 2件5
    // followed by JLDW. A name added to the list without a branch of its own would end here too.
    return figureText(split.cases) + QStringLiteral("件") + figureText(split.units) + line("JLDW").toString();
}

std::optional<QString> PrintValues::partnerValue(const QString& name) const
{
    struct Balance
    {
        const char* name;
        const char* column;
        const char* documentField; // subtracted for the balance before the document
    };
    static const Balance balances[] = {{"QZ_ALL", "WLYE", nullptr},
                                       {"QZ_PRIOR", "WLYE", "WJS"},
                                       {"CZ_ALL", "CARD_YE", nullptr},
                                       {"CZ_PRIOR", "CARD_YE", "HJ"}};
    static const QHash<QString, QString> names{
        {QStringLiteral("HYKH"), QStringLiteral("select CARD from HY_CARD where KHBM=:bm")},
        {QStringLiteral("DWLB"), QStringLiteral("select L.MC from BM_WLDW W,BM_DWLB L where W.LB=L.BM and W.BM=:bm")},
        {QStringLiteral("HYJB"), QStringLiteral("select J.MC from BM_WLDW W,BM_HYJB J where W.HYJB=J.BM and W.BM=:bm")},
    };
    if (const auto found = names.constFind(name); found != names.constEnd())
        return hasMaster() ? firstText(*found, masterCode("DWBM")) : QString();
    for (const Balance& balance : balances) {
        if (name != QLatin1String(balance.name))
            continue;
        if (!hasMaster())
            return QString();
        // The column is put into the statement's text, which is possible because it comes from the
        // fixed list above; the partner code is bound.
        const std::optional<QVariant> stored =
            firstValue(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(balance.column)),
                       masterCode("DWBM"));
        // No partner row prints empty. A row with a null balance goes on: QZ_ALL then prints
        // empty, while QZ_PRIOR counts it as 0 and subtracts the document field.
        if (!stored)
            return QString();
        if (!balance.documentField)
            return valueText(*stored);
        // With WLYE 500 and WJS 120, QZ_PRIOR prints 380.
        return figureText(stored->toDouble() - masterNumber(balance.documentField));
    }
    return std::nullopt;
}

std::optional<QString> PrintValues::stockValue(const QString& name) const
{
    static const QHash<QString, QString> names{
        {QStringLiteral("KCSL"), QStringLiteral("select KCSL from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm")},
        {QStringLiteral("HWBH"), QStringLiteral("select HWBH from SP_HWBH where CKBM=:ckbm and SPBM=:spbm")},
        {QStringLiteral("KHSPBM"), QStringLiteral("select KHSPBM from SP_KHSPBM where KHBM=:khbm and SPBM=:spbm")},
    };
    const auto found = names.constFind(name);
    if (found == names.constEnd())
        return std::nullopt;
    if (!hasMaster() || !hasLine())
        return QString();
    const QString product = line("SPBM").toString();
    // Bound apart from the other two because its statement selects by :khbm, the partner, and not
    // by :ckbm, the warehouse.
    if (name == u"KHSPBM")
        return firstText(*found, {{"khbm", master("DWBM").toString()}, {"spbm", product}});
    QString text = firstText(*found, {{"ckbm", master("CKBM").toString()}, {"spbm", product}});
    // A product without a shelf of its own in the warehouse shows its general one.
    if (name == u"HWBH" && text.isEmpty())
        text = firstText(QStringLiteral("select HWBH from BM_SP where BM=:bm"), {{"bm", product}});
    return text;
}

/// Writes the whole part for `MoneyToChinese`, digit by digit from the left.
QString wholePartInWords(qint64 whole)
{
    const QString digits = QString::number(whole);
    const QChar yuan = kPlaceUnits.back();
    const QChar wan = kPlaceUnits.front();
    const QChar yi = kPlaceUnits.at(4);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(i).digitValue();
        // Right-aligns the digits with the units: a three-digit number starts at index 10, 佰, and
        // ends at index 12, 元.
        const QChar placeUnit = kPlaceUnits.at(kPlaceUnits.size() - digits.size() + i);
        const bool groupUnit = placeUnit == yuan || placeUnit == wan || placeUnit == yi;
        const QChar last = text.isEmpty() ? QChar() : text.back();
        QString word(kDigitNames.at(digit));
        QString unit(placeUnit);
        // A zero is spoken once per run and not at 元, 万 or 亿. In 1005 the first zero writes 零, the
        // second nothing, giving 壹仟零伍元.
        if (digit == 0 && (last == kDigitNames.front() || groupUnit))
            word.clear();
        // A zero drops 仟, 佰 or 拾 but keeps a group unit, which closes the whole group: 100000
        // needs its 万 after 壹拾.
        if (digit == 0 && !groupUnit)
            unit.clear();
        if (groupUnit && digit == 0 && last == kDigitNames.front()) {
            // A run of zeros ends at 元, 万 or 亿: its 零 goes, and so does a unit the group already has.
            text.chop(1);
            const QChar before = text.isEmpty() ? QChar() : text.back();
            // In 100000000 the 万 place finds 亿 before it and drops its unit; the 元 place also
            // finds 亿 but keeps 元, giving 壹亿元.
            if ((placeUnit == yuan && before == wan) || (placeUnit == wan && before == yi))
                unit.clear();
        }
        text += word + unit;
    }
    // A whole part of 0 leaves only 元 and is dropped, so 0.5 reads 伍角. Other numbers have at least
    // a digit and a unit.
    return text.size() <= 1 ? QString() : text;
}

QString centsInWords(qint64 cents, bool positive)
{
    if (cents < 10) {
        if (!positive)
            return {};
        // No cents close the amount with 整. Cents below ten need 零 in place of the missing 角: 5.05
        // ends in 零伍分.
        return cents == 0 ? QStringLiteral("整") : QString(kDigitNames.front()) + kDigitNames.at(cents) + u'分';
    }
    QString text = kDigitNames.at(cents / 10) + QStringLiteral("角");
    if (cents % 10 != 0)
        text += kDigitNames.at(cents % 10) + QStringLiteral("分");
    return text;
}

} // namespace

CasesAndUnits LineCasesAndUnits(const DataSet& lines, int row)
{
    const double quantity = lines.value(row, QStringLiteral("SL")).toDouble();
    const double perCase = firstValue(QStringLiteral("select MJSL from BM_SP where BM=:bm"),
                                      {{"bm", lines.value(row, QStringLiteral("SPBM")).toString()}})
                               .value_or(QVariant())
                               .toDouble();
    // Written as a negation so that NaN is caught along with zero and negative sizes. A missing
    // product or a null size converts to 0, and the whole quantity then counts as loose units.
    if (!(perCase > 0))
        return {0, quantity};
    // A quantity of 29 at 12 per case gives 2 cases and 5 units. Truncation toward zero keeps both
    // parts of a negative quantity negative: -29 gives -2 and -5.
    const double cases = std::trunc(quantity / perCase);
    return {cases, quantity - perCase * cases};
}

QString MoneyToChinese(double amount)
{
    if (amount == 0)
        return QStringLiteral("零元整");
    const bool negative = amount < 0;
    const double a = negative ? -amount : amount;
    // The negated comparison also refuses NaN. The bound keeps the whole part short enough that
    // the text below has no exponent, which the cut at the decimal point relies on.
    if (!(a < kLargestWholePart + 1))
        return {};
    // The whole part is that of the amount's shortest text, so 2.9999999999999996 counts as 3.
    const qint64 whole = a < 1 ? 0 : QString::number(a, 'g', 15).section(u'.', 0, 0).toLongLong();
    qint64 wholePart = whole;
    // The difference can be slightly negative when the text rounded the whole part up, as with
    // 2.9999999999999996 against 3; nearbyint brings it to 0 cents.
    auto cents = static_cast<qint64>(std::nearbyint(a < 1 ? a * 100 : (a - static_cast<double>(whole)) * 100));
    if (cents >= 100) {
        // Cents that round up to a whole unit carry into it (0.999 is 壹元整).
        wholePart += 1;
        cents -= 100;
    }
    // Checked again because the carry can pass the limit: 2147483647.999 clears the first test and
    // becomes 2147483648 here.
    if (static_cast<double>(wholePart) > kLargestWholePart)
        return {};
    const QString text = wholePartInWords(wholePart) + centsInWords(cents, a > 0);
    return negative ? QStringLiteral("负") + text : text;
}

QString GetPrintValue(const DataSet* master, const DataSet* lines, int lineRow, const QString& variable,
                      const QString& title, double amount)
{
    // This cache lasts for one call, so repeated requests read the catalogue again;
    // documentPrintVariables keeps one across requests. An unknown name comes back as
    // kUnknownPrintVariable itself.
    CatalogueCache cache;
    return PrintValues(master, lines, lineRow, cache).value(variable, title, amount);
}

PrintVariables documentPrintVariables(const DataSet* master, const DataSet* lines, std::function<int()> currentLine,
                                      const QString& title, double amount)
{
    // Shared ownership lets copies of the returned function use one cache for as long as any copy
    // lives. The dataset pointers are captured as they are, so both datasets must outlive the
    // function.
    auto cache = std::make_shared<CatalogueCache>();
    return [=](const QString& variable) -> std::optional<QString> {
        // Asked anew for each variable, so that the line fields follow the row being printed.
        // Without a callback the first line is used.
        const int row = currentLine ? currentLine() : 0;
        QString value = PrintValues(master, lines, row, *cache).value(variable, title, amount);
        // The engine's side expects nullopt for an unknown name, while an empty text passes
        // through as a valid value.
        if (value == kUnknownPrintVariable)
            return std::nullopt;
        return value;
    };
}

void setDocumentPrintVariables(PrintJob& job, const DataSet* master, const DataSet* lines, const QString& linesSource,
                               const QString& title, double amount)
{
    // Shared by the two functions set below: rowChanged writes it and variable reads it. Until the
    // first row change it points to the first line.
    auto row = std::make_shared<int>(0);
    job.variable = documentPrintVariables(
        master, lines, [row] { return *row; }, title, amount);
    // An earlier rowChanged handler is kept and called for each source, after the row is updated,
    // so variables it asks for already see the new line. An earlier job.variable, in contrast, is
    // replaced.
    job.rowChanged = [row, linesSource, earlier = std::move(job.rowChanged)](const QString& source, int changed) {
        if (source.compare(linesSource, Qt::CaseInsensitive) == 0)
            *row = changed;
        if (earlier)
            earlier(source, changed);
    };
}

} // namespace foundation
