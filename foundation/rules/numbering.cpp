#include "foundation/rules/numbering.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示");
constexpr int kSerialWidth = 4;
constexpr int kLastSerial = 9999;

QString workingDay()
{
    return dm().context().workingDate.toString(QStringLiteral("yyyyMMdd"));
}

QString todaysPrefix()
{
    const OperatorContext& c = dm().context();
    return workingDay().right(6) + c.operatorCode + c.accountSetPart;
}

QString serialText(int serial)
{
    return (QStringLiteral("0000") + QString::number(serial)).right(kSerialWidth);
}

// `IsNumber`: the text converts to a floating-point number.
std::optional<double> numberValue(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The type code becomes part of a table name, so it may hold letters and digits only.
void checkTypeCode(const QString& type)
{
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9]*")));
    if (!code.match(type).hasMatch())
        throw DbError(QStringLiteral("单据类型[") + type + QStringLiteral("]无效！"));
}

// Width of the `ID` column of the type's master, from the account set's catalogue copy.
int documentIdWidth(Database& db, const QString& type)
{
    const int width = db.scalar(QStringLiteral("select KD from GG_TB_MX where TableName=:t and MC=:mc"),
                                {{"t", type + QStringLiteral("_ZB")}, {"mc", QStringLiteral("ID")}})
                          .toInt();
    return width > 0 ? width : kDocumentIdWidth;
}

void refuse(const QString& text)
{
    prompter().message(kCaption, text, MessageIcon::Warning);
}

} // namespace

QString GetNextDocumentNo(const QString& type)
{
    Database& db = dm().accountSet();
    const QString prefix = todaysPrefix();
    // Refused rather than cut: a shortened number would no longer say whose and which day it is.
    const int width = documentIdWidth(db, type);
    if (prefix.size() + kSerialWidth > width) {
        refuse(QStringLiteral("新单号有%1位，超过了单号允许的%2位，不能新增单据！\n\n请缩短操作员编码后再试。")
                   .arg(prefix.size() + kSerialWidth)
                   .arg(width));
        return {};
    }

    const QString operatorCode = dm().context().operatorCode;
    const QString day = workingDay();
    const int stored = db.scalar(QStringLiteral("select LSH from GG_LSH where YGBM=:yg and DJLX=:lx and RQ=:rq"),
                                 {{"yg", operatorCode}, {"lx", type}, {"rq", day}})
                           .toInt();
    if (stored > 0) {
        // Wrapping to 0001 would repeat the day's first document.
        if (stored >= kLastSerial) {
            refuse(QStringLiteral("今天该类单据的流水号已用到9999，不能再新增单据！"));
            return {};
        }
        return prefix + serialText(stored + 1);
    }
    // The first draw of a day also clears the rows of earlier days.
    db.exec(QStringLiteral("delete from GG_LSH where YGBM=:yg and DJLX=:lx"), {{"yg", operatorCode}, {"lx", type}});
    db.exec(QStringLiteral("insert into GG_LSH (YGBM,DJLX,RQ,LSH) values (:yg,:lx,:rq,0)"),
            {{"yg", operatorCode}, {"lx", type}, {"rq", day}});
    return prefix + serialText(1);
}

void CommitDocumentNo(const QString& type, const QString& number)
{
    const std::optional<double> value = numberValue(number.right(kSerialWidth));
    if (!value)
        return;
    // Four characters hold no more than 9999 as a plain number; exponent forms are capped there.
    const int serial = static_cast<int>(std::clamp(std::floor(*value), 0.0, static_cast<double>(kLastSerial)));
    // Only upwards: after a hand-typed lower number, new numbers must still follow the highest saved one.
    dm().accountSet().exec(
        QStringLiteral("update GG_LSH set LSH=:lsh where YGBM=:yg and DJLX=:lx and RQ=:rq and "
                       "(LSH is null or LSH<:below)"),
        {{"lsh", serial}, {"yg", dm().context().operatorCode}, {"lx", type}, {"rq", workingDay()}, {"below", serial}});
}

QString NeighbourDocumentId(const QString& type, const QString& current, NeighbourDirection direction)
{
    if (current.isEmpty())
        return {};
    checkTypeCode(type);
    Database& db = dm().accountSet();
    const bool next = direction == NeighbourDirection::Next;

    // Compared and ordered as plain text, as the numbers are.
    const QString id = QStringLiteral("ID") + db.dialect().textOrder();
    QString sql = QStringLiteral("select ID from ") + type + QStringLiteral("_ZB where ") + id +
                  (next ? QStringLiteral(">:id") : QStringLiteral("<:id"));
    Params params{{"id", current}};
    if (LacksOtherRight(nullptr, QStringLiteral("SEE_ALL_DJ"))) {
        sql += QStringLiteral(" and ZDR=:zdr");
        params << Param("zdr", dm().context().operatorName);
    }
    const QString warehouseField = DocumentWarehouseField(type);
    if (!warehouseField.isEmpty()) {
        const SqlClause scope = WarehouseScopeClause(warehouseField, QStringLiteral("and"));
        sql += scope.text;
        params += scope.params;
    }
    sql += QStringLiteral(" order by ") + id + (next ? QString() : QStringLiteral(" desc")) + db.dialect().limit(1);

    QSqlQuery found = db.exec(sql, params);
    if (found.next())
        return found.value(0).toString();

    const QString prefix = todaysPrefix();
    if (!current.startsWith(prefix)) {
        if (next)
            return prefix + serialText(1);
        prompter().message(kCaption, QStringLiteral("不好意思，前面已经没有单据了！"));
        return current;
    }
    bool numeric = false;
    int serial = current.right(kSerialWidth).toInt(&numeric);
    if (!numeric)
        serial = 1;
    else if (next)
        serial = serial >= kLastSerial ? 1 : serial + 1;
    else
        serial = serial <= 1 ? kLastSerial : serial - 1;
    return prefix + serialText(serial);
}

} // namespace foundation
