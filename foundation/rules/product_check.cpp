/*
 * Gathers the findings of the product data check as plain text lines. The catalogue names the
 * tables to search; each is compared with the product table in turn, and the product table is then
 * searched for shared barcodes. All steps append to one list, so its order is the order of the
 * searches. The outer function runs the same check with the program's prompter and turns a
 * database failure into a result instead of an exception.
 */
#include "foundation/rules/product_check.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"

#include <QLoggingCategory>
#include <QSqlQuery>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcProductCheck, "korrin.productcheck")

QStringList tablesWithProductCodes(Database& db)
{
    QStringList tables;
    QSqlQuery q = db.exec(QStringLiteral("select distinct TableName from GG_TB_MX where MC=:mc order by TableName"),
                          {{"mc", QStringLiteral("SPBM")}});
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

QString tableDisplayName(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("select DisplayName from GG_TB_ZB where TableName=:t"), {{"t", table}}).toString();
}

// The codes of one table that the product table lacks, with their names where the table has them.
void appendMissingProducts(Database& db, const QString& table, QStringList& lines)
{
    const QString name = db.dialect().identifier(table);
    // The condition 1=2 fetches no rows, so this merely tests whether SPMC can be selected; if
    // not, the search goes on with codes alone.
    const bool hasNames = db.tryExec(QStringLiteral("select SPMC from ") + name + QStringLiteral(" where 1=2"));
    // With names, distinct applies to the pair: a missing code stored under two different names
    // gives two lines.
    QSqlQuery q = db.exec(QStringLiteral("select distinct SPBM") + (hasNames ? QStringLiteral(",SPMC") : QString()) +
                          QStringLiteral(" from ") + name +
                          QStringLiteral(" where SPBM not in (select BM from BM_SP) order by SPBM"));
    // Read to the end before the next statement: a PostgreSQL connection serves one result at a time.
    QStringList found;
    while (q.next()) {
        QString line = QStringLiteral("商品编码：") + q.value(0).toString();
        if (hasNames)
            line += QStringLiteral(" 商品名称：") + q.value(1).toString();
        found << line;
    }
    // A table without findings gets no heading either.
    if (found.isEmpty())
        return;
    lines << QString()
          << QStringLiteral("=>在[") + tableDisplayName(db, table) + QStringLiteral("]有，在[商品编码表]不存在的商品：")
          << found;
}

// Products sharing a barcode come out next to each other, one line each, so a barcode on three
// products gives three lines. Null barcodes are left out of the count.
void appendDuplicateBarcodes(Database& db, QStringList& lines)
{
    QSqlQuery q = db.exec(QStringLiteral(
        "select BM,MC,T.TM from BM_SP"
        " inner join (select TM,count(*) as SL from BM_SP where TM is not null group by TM having(count(*))>1) as T"
        " on BM_SP.TM=T.TM order by T.TM,BM"));
    bool headed = false;
    while (q.next()) {
        if (!headed) {
            lines << QString() << QStringLiteral("=>在[商品编码表]中[条码]重复的商品：");
            headed = true;
        }
        lines << QStringLiteral("商品编码：") + q.value(0).toString() + QStringLiteral("  商品名称：") +
                     q.value(1).toString() + QStringLiteral("  商品条码：") + q.value(2).toString();
    }
}

} // namespace

QStringList checkProductData(Database& db, Prompter& prompter, const CheckProgress& progress)
{
    QStringList lines;
    {
        // The inner block ends the busy cursor before the closing message appears; an exception
        // ends it too, but skips the message.
        BusyCursor busy(prompter);
        const QStringList tables = tablesWithProductCodes(db);
        const int count = static_cast<int>(tables.size());
        for (int i = 0; i < count; ++i) {
            // Reported before the name is tested, so a table that is passed over still counts and
            // the position reaches the total.
            if (progress)
                progress(i + 1, count);
            // The name is pasted into the SQL text, where it cannot be bound as a value, so it
            // must be a plain identifier.
            if (!isPlainIdentifier(tables.at(i))) {
                qCWarning(lcProductCheck) << "refused table name" << tables.at(i);
                continue;
            }
            appendMissingProducts(db, tables.at(i), lines);
        }
        appendDuplicateBarcodes(db, lines);
    }
    prompter.message(QStringLiteral("提示："), QStringLiteral("检测完成！"));
    return lines;
}

Result<QStringList> runProductCheck(Database& db, const CheckProgress& progress)
{
    return reportFailure(QStringLiteral("提示："), [&] { return checkProductData(db, prompter(), progress); });
}

} // namespace foundation
