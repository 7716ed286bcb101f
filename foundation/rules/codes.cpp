/*
 * Draws new codes, finds where a code or barcode is already used, and puts message boxes in front
 * of the user. The queries run on the current account set, except for the barcode catalogue, a
 * separate SQLite file opened for each lookup. Table and column names from callers are joined into
 * SQL text and therefore must be plain identifiers, while values are bound. A DbError from the
 * account set passes to the caller; one from the barcode catalogue is logged and counts as not
 * found.
 */
#include "foundation/rules/codes.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcCodes, "korrin.codes")

const QString kNoticeCaption = QStringLiteral("提示：");

/// How a rule of `GetNextCode` narrows the code space: the class column equals the class value as
/// text or as a number, or begins with it.
enum class ClassMatch { Text, Number, Prefix };

struct CodeRule
{
    const char* name;
    const char* column;
    ClassMatch match;
};

// The first name is what callers pass as the rule, the second the column it narrows. The array
// size is written out, so a new rule has to raise it too.
constexpr std::array<CodeRule, 10> kCodeRules{{
    {"lx", "LX", ClassMatch::Number},
    {"fl", "FL", ClassMatch::Text},
    {"ck", "CK", ClassMatch::Text},
    {"dq", "DQ", ClassMatch::Text},
    {"smz", "SMZ", ClassMatch::Text},
    {"cmz", "CMZ", ClassMatch::Text},
    {"dwlx", "DWLX", ClassMatch::Number},
    {"ssks", "SSKS", ClassMatch::Text},
    {"ssbm", "SSBM", ClassMatch::Prefix},
    {"lb", "LB", ClassMatch::Prefix},
}};

// The comparison is exact: "fl" is found, "FL" is not.
const CodeRule* findRule(const QString& rule)
{
    for (const CodeRule& r : kCodeRules)
        if (rule == QLatin1String(r.name))
            return &r;
    return nullptr;
}

/// The condition of a rule and its parameter; nullopt when the class value does not suit the rule.
std::optional<std::pair<QString, Params>> ruleCondition(const Database& db, const CodeRule& rule,
                                                        const QString& classValue)
{
    // The column comes from the fixed rule table, not from the caller, so it can be joined into
    // the condition.
    const QString column = QLatin1String(rule.column);
    switch (rule.match) {
    case ClassMatch::Text:
        return std::pair{QStringLiteral(" where ") + column + QStringLiteral("=:cls"), Params{{"cls", classValue}}};
    case ClassMatch::Number: {
        bool ok = false;
        const qlonglong number = classValue.toLongLong(&ok);
        // A class value such as "3" is bound as the number 3; "3a" has no numeric form and ends
        // the search for a code.
        if (!ok)
            return std::nullopt;
        return std::pair{QStringLiteral(" where ") + column + QStringLiteral("=:cls"), Params{{"cls", number}}};
    }
    case ClassMatch::Prefix:
        // Class "01" binds "01%". Wildcard characters inside the class value are escaped first, so
        // they match only themselves.
        return std::pair{QStringLiteral(" where ") + db.dialect().like(column, QStringLiteral(":cls")),
                         Params{{"cls", Dialect::escapeLike(classValue) + u'%'}}};
    }
    return std::nullopt;
}

/// The decimal text counted up by one, as wide as before or one digit wider when every digit was 9;
/// nullopt for an empty text or one that is not all digits. Any length grows, so no code is ever
/// too large to count up.
std::optional<QString> countUp(const QString& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    // Only the characters 0 to 9 are let through, since the step below adds one to the character
    // code.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    QString next = digits;
    // Counts from the right and carries over nines: "0199" turns into "0200". For "99" the loop
    // runs out with "00" and the leading 1 makes it "100".
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        if (next.at(i) != u'9') {
            next[i] = QChar(next.at(i).unicode() + 1);
            return next;
        }
        next[i] = u'0';
    }
    return u'1' + next;
}

bool tableHasColumn(Database& db, const QString& table, const QString& column)
{
    const QStringList columns = db.columnNames(table);
    return columns.contains(column, Qt::CaseInsensitive);
}

// The button preselected when the style names none.
Answer firstButton(Buttons buttons)
{
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

/// Copies the catalogue row of the barcode into the product row; false when the catalogue has no
/// such row or cannot be read.
bool fillFromBarcodeCatalogue(DataSet& products, int row, const QString& barcode)
{
    const QString name = defaultIni().readString(QStringLiteral("Public"), QStringLiteral("CodeBarStorage"),
                                                 QStringLiteral("DB_Codebar.db"));
    // A blank setting switches the catalogue lookup off.
    if (name.trimmed().isEmpty())
        return false;
    const QString path = ProgramFolder::resolveDataFile(name, QStringLiteral(".db"));
    // A missing catalogue file ends quietly here; one that is there but cannot be opened is logged
    // below.
    if (!QFileInfo(path).isFile())
        return false;
    auto opened = Database::openSqlite(path);
    if (!opened) {
        qCWarning(lcCodes) << "barcode catalogue not opened:" << opened.message();
        return false;
    }
    // Held outside the try block, so the query inside it is destroyed before its connection.
    const std::unique_ptr<Database> catalogue = std::move(opened).value();
    try {
        QSqlQuery q = catalogue->exec(QStringLiteral("select * from CodeBar where TM=:tm"), {{"tm", barcode}});
        if (!q.next())
            return false;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            // Fields are matched by name, and catalogue columns the product row lacks are skipped.
            // A matched field is overwritten even when the catalogue value is null.
            const int field = products.fieldIndex(record.fieldName(i));
            if (field >= 0)
                products.setValue(row, field, q.value(i));
        }
        return true;
    } catch (const DbError& e) {
        qCWarning(lcCodes) << "barcode catalogue not read:" << e.message();
        return false;
    }
}

} // namespace

// Tests the Unicode control category, which holds tab and line feed but not the space. An empty
// text gives false.
bool HasControlCharacters(const QString& code)
{
    return std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// `code` goes in as the last code the caller knows and comes back as the next one, or empty when
// none can be drawn. With class "01" and "0109" as the highest code, the part after the class
// counts from "09" to "10" and the result is "0110".
void GetNextCode(QString& code, const QString& classValue, const QString& firstCode, const QString& rule,
                 const QString& table)
{
    const QString incoming = code;
    // Cleared before any check, so each early return hands back an empty code.
    code.clear();
    if (!isPlainIdentifier(table)) {
        qCWarning(lcCodes) << "GetNextCode: refused table name" << table;
        return;
    }
    Database& db = dm().accountSet();
    const QString from = QStringLiteral(" from ") + db.dialect().identifier(table);

    QString condition;
    Params params;
    if (!rule.isEmpty()) {
        const CodeRule* r = findRule(rule);
        if (!r) {
            qCWarning(lcCodes) << "GetNextCode: unknown rule" << rule;
            return;
        }
        auto narrowed = ruleCondition(db, *r, classValue);
        if (!narrowed)
            return;
        condition = narrowed->first;
        params = narrowed->second;
    }

    // The highest code within the class, by text order; an empty class gives an empty base.
    QString base =
        db.scalar(QStringLiteral("select max(BM") + db.dialect().textOrder() + u')' + from + condition, params)
            .toString();
    // The caller's code wins when it sorts higher or is longer. "100" sorts below "99" as text,
    // but its length makes it the base.
    if (incoming.compare(base) > 0 || incoming.size() > base.size())
        base = incoming;
    if (base.isEmpty()) {
        // Nothing to count from, so the first code is built: class "01" with first code "01" gives
        // "0101", while the root class "*" gives just "01".
        code = classValue == u"*" ? firstCode : classValue + firstCode;
        return;
    }

    // The class is split off so that a carry cannot run into it: in class "01", "0199" becomes
    // "01100", whereas counting the whole text would give "0200", outside the class. It also lets
    // a class contain letters, as only the rest must be digits.
    const bool inClass = !classValue.isEmpty() && base.startsWith(classValue);
    const QString prefix = inClass ? classValue : QString();
    const std::optional<QString> rest = countUp(base.mid(prefix.size()));
    // A code whose counted part is empty or holds anything but digits has no successor, so the
    // result stays empty.
    if (!rest)
        return;
    const QString next = prefix + *rest;
    // Searches the whole table without the class condition, so a code held by another class is not
    // handed out. If the next code is taken, the result stays empty and no further one is tried.
    const QVariant taken = db.scalar(
        QStringLiteral("select 1") + from + QStringLiteral(" where BM=:bm") + db.dialect().limit(1), {{"bm", next}});
    if (taken.isNull())
        code = next;
}

// The catalogue tells which tables have a column of this name, and each is probed for the code.
// The search stops at the first hit, after a warning that names the table; true means the code
// must not be deleted.
bool CodeInUse(const QString& column, const QString& code, const QString& caption)
{
    if (!isPlainIdentifier(column)) {
        qCWarning(lcCodes) << "CodeInUse: refused column name" << column;
        return false;
    }
    Database& db = dm().accountSet();
    QStringList tables;
    QSqlQuery listed =
        db.exec(QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC)=upper(:mc)"), {{"mc", column}});
    while (listed.next())
        tables << listed.value(0).toString();
    // The first table in name order is the one named, whichever engine lists them.
    tables.sort();

    for (const QString& table : tables) {
        // The catalogue copy may list a table this account set never created.
        if (!isPlainIdentifier(table) || !db.hasTable(table) || !tableHasColumn(db, table, column))
            continue;
        // Asks for the constant 1 and one row at most, so a null result can only mean that no row
        // holds the code.
        const QVariant used =
            db.scalar(QStringLiteral("select 1 from ") + db.dialect().identifier(table) + QStringLiteral(" where ") +
                          db.dialect().identifier(column) + QStringLiteral("=:code") + db.dialect().limit(1),
                      {{"code", code}});
        if (used.isNull())
            continue;
        // Read only after a hit; without an entry for the table the brackets in the warning stay
        // empty.
        const QString displayName =
            db.scalar(QStringLiteral("select DisplayName from GG_TB_ZB where TableName=:t"), {{"t", table}}).toString();
        prompter().message(kNoticeCaption,
                           QStringLiteral("该[") + caption + QStringLiteral("]在[") + displayName +
                               QStringLiteral("]中已使用，不能删除！"),
                           MessageIcon::Warning);
        return true;
    }
    return false;
}

// The top level is the one with the highest ZK, ties going to the lowest BM. Rows without a ZK
// sort last, so one is taken only if none has a value.
void GetTopMemberLevel(QString& level, QString& priceColumn, double& discount)
{
    Database& db = dm().accountSet();
    QSqlQuery q = db.exec(QStringLiteral("select BM,JG,ZK from BM_HYJB order by ZK desc nulls last,BM") +
                          db.dialect().textOrder() + db.dialect().limit(1));
    if (q.next()) {
        level = q.value(0).toString();
        priceColumn = q.value(1).toString();
        discount = q.value(2).toDouble();
        return;
    }
    // With no level stored, only the price column and the discount get defaults; `level` keeps
    // what the caller passed in.
    priceColumn = QStringLiteral("零售价");
    discount = 100;
}

// TM is the primary key, so a barcode has one row at most, and reading a single row is enough. The
// column names matter, because `fillFromBarcodeCatalogue` copies values into product fields of the
// same name.
const QString& barcodeCatalogueTableSql()
{
    static const QString sql =
        QStringLiteral("create table CodeBar (TM varchar(50) not null primary key, MC varchar(50), SX01 varchar(50), "
                       "SX02 varchar(50), SX03 varchar(50), SX04 varchar(50), JLDW varchar(4), JJ numeric(16,4), "
                       "PFJ numeric(16,4), LSJ numeric(16,4), HYJ numeric(16,4), P1 numeric(16,4), P2 numeric(16,4), "
                       "P3 numeric(16,4), P4 numeric(16,4), P5 numeric(16,4))");
    return sql;
}

// True covers two outcomes: the user did not confirm a barcode another product uses, or the row
// was filled from the catalogue. After a confirmed duplicate the catalogue is still tried.
bool CheckBarcode(DataSet& products, int row, const QString& table, const QString& barcode)
{
    Q_ASSERT(row >= 0 && row < products.rowCount());
    // Q_ASSERT is compiled out of release builds, so the range is tested again here.
    if (row < 0 || row >= products.rowCount())
        return false;
    const QString ownCode =
        products.hasField(QStringLiteral("BM")) ? products.value(row, QStringLiteral("BM")).toString() : QString();
    // A row without a code yet cannot be told from the stored ones, so the search for another
    // product is skipped.
    if (!ownCode.isEmpty()) {
        if (!isPlainIdentifier(table)) {
            qCWarning(lcCodes) << "CheckBarcode: refused table name" << table;
            return false;
        }
        Database& db = dm().accountSet();
        // Only another product counts: the edited row may already be stored with this barcode.
        QSqlQuery other = db.exec(QStringLiteral("select BM,MC from ") + db.dialect().identifier(table) +
                                      QStringLiteral(" where TM=:tm and BM<>:bm order by BM") +
                                      db.dialect().textOrder() + db.dialect().limit(1),
                                  {{"tm", barcode}, {"bm", ownCode}});
        if (other.next()) {
            const Answer answer =
                prompter().ask(kNoticeCaption,
                               QStringLiteral("该条码已被[") + other.value(1).toString() + u'(' +
                                   other.value(0).toString() + QStringLiteral(")]使用，您确信输入正确吗?"),
                               Buttons::YesNo, Answer::No);
            if (answer != Answer::Yes)
                return true;
        }
    }
    if (barcode.size() != 13)
        return false;
    return fillFromBarcodeCatalogue(products, row, barcode);
}

Answer ShowMessageText(const QString& text, const QString& caption, const BoxStyle& style)
{
    // A lone OK leaves nothing to choose, so it is shown as a plain message and the answer is
    // fixed.
    if (style.buttons == Buttons::Ok) {
        prompter().message(caption, text, style.icon);
        return Answer::Ok;
    }
    return prompter().ask(caption, text, style.buttons, style.preselected.value_or(firstButton(style.buttons)),
                          style.icon);
}

// Joins both parts into one text: action "保存失败！" with reason "X" reads "保存失败！原因：X".
Answer ShowFailureMessage(const QString& action, const QString& reason, const BoxStyle& style, const QString& caption)
{
    return ShowMessageText(action + QStringLiteral("原因：") + reason, caption, style);
}

} // namespace foundation
