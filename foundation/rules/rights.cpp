#include "foundation/rules/rights.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

#include <QDebug>
#include <QList>
#include <QStringList>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示：");

bool holds(const QString& list, const QString& code)
{
    return list.contains(u'\'' + code + u'\'');
}

void refuse(const QString& text)
{
    prompter().message(kCaption, text, MessageIcon::Warning);
}

// "'01','02'" → {"01", "02"}. The list format cannot quote a quote or a comma; whatever such a piece
// still holds after the split is bound as a value, so it can only fail to match.
QStringList scopeCodes(const QString& list)
{
    QStringList codes;
    for (QString code : list.split(u',', Qt::SkipEmptyParts)) {
        code = code.trimmed();
        if (code.startsWith(u'\''))
            code.remove(0, 1);
        if (code.endsWith(u'\''))
            code.chop(1);
        codes << code;
    }
    return codes;
}

struct DocumentAction
{
    QString action;
    QChar digit;
    QString caption;
};

const QList<DocumentAction>& documentActions()
{
    static const QList<DocumentAction> actions{
        {QStringLiteral("See"), u'1', QStringLiteral("查看权")},
        {QStringLiteral("Add"), u'2', QStringLiteral("新增权")},
        {QStringLiteral("Delete"), u'3', QStringLiteral("删除权")},
        {QStringLiteral("Export"), u'4', QStringLiteral("导出权")},
        {QStringLiteral("Print"), u'5', QStringLiteral("打印权")},
        {QStringLiteral("OK"), u'6', QStringLiteral("审核权")},
        {QStringLiteral("Not OK"), u'7', QStringLiteral("反审权(取消审核权)")},
    };
    return actions;
}

} // namespace

bool LacksOtherRight(const void* owner, const QString& key)
{
    const OperatorContext& c = dm().context();
    if (c.isAdministrator() || holds(c.otherRights, key))
        return false;
    if (owner) {
        // A right without a GG_QX row is refused with an empty caption, and so is one whose caption
        // cannot be read: the refusal stands either way, and the check is asked from slots.
        Database* db = dm().mainConnection();
        QString caption;
        if (db) {
            try {
                caption = db->scalar(QStringLiteral("select MC from GG_QX where ZJF=:zjf"), {{"zjf", key}}).toString();
            } catch (const DbError& e) {
                qWarning().noquote() << "reading the caption of the right" << key << "failed:" << e.message();
            }
        }
        refuse(QStringLiteral("对不起，您没有[") + caption +
               QStringLiteral("]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    }
    return true;
}

bool LacksDocumentRight(const QString& code, const QString& action)
{
    const OperatorContext& c = dm().context();
    if (c.isAdministrator())
        return false;
    const QString documentType = code.section(u'_', 0, 0);
    for (const DocumentAction& a : documentActions()) {
        if (action != a.action)
            continue;
        if (holds(c.documentRights, documentType + a.digit))
            return false;
        refuse(QStringLiteral("对不起，您没有该单据的[") + a.caption +
               QStringLiteral("]！\n\n请在[系统维护->权限设置->单据]中设置！"));
        return true;
    }
    refuse(QStringLiteral("权限错误！"));
    return true;
}

bool LacksMenuRight(const QString& itemName, const QString& caption)
{
    const OperatorContext& c = dm().context();
    if (c.isAdministrator())
        return false;
    // Read afresh: the permission window may have changed the rights since the log-in.
    Database* db = dm().mainConnection();
    const QString menuRights =
        db ? db->scalar(QStringLiteral("select QX_CD from BM_YG where BM=:bm"), {{"bm", c.operatorCode}}).toString()
           : QString();
    if (holds(menuRights, itemName))
        return false;
    refuse(QStringLiteral("对不起，您没有[") + caption +
           QStringLiteral("]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"));
    return true;
}

SqlClause WarehouseScopeClause(const QString& field, const QString& leadingWord, const QString& placeholderPrefix)
{
    const OperatorContext& c = dm().context();
    SqlClause clause;
    if (c.isAdministrator())
        return clause;
    if (c.warehouseScope.isEmpty()) {
        clause.text = u' ' + leadingWord + QStringLiteral(" 1=2 ");
        return clause;
    }
    // The codes are bound, never pasted: the scope text is data and may hold anything.
    QStringList placeholders;
    const QStringList codes = scopeCodes(c.warehouseScope);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString name = placeholderPrefix + u'_' + QString::number(i);
        placeholders << u':' + name;
        clause.params << Param(name, codes.at(i));
    }
    placeholders << QStringLiteral("'%'");
    clause.text = u' ' + leadingWord + u' ' + field + QStringLiteral(" in (") + placeholders.join(u',') + u')';
    return clause;
}

QString DocumentWarehouseField(const QString& type)
{
    // Types whose documents belong to a warehouse (`CKBM`); a transfer belongs to its issuing one.
    static const QStringList warehouseTypes =
        QStringLiteral("BJD,RKD,THD,XDD,XSD,XTD,BHD,SFD,BSD,BYD,CLD,ASS,PDD,ORD,OCD,YHD").split(u',');
    if (warehouseTypes.contains(type))
        return QStringLiteral("CKBM");
    if (type == u"DBD")
        return QStringLiteral("DCCKBM");
    return {};
}

bool OutsideWarehouseScope(const void* owner, const QString& type, const QString& id)
{
    const QString field = DocumentWarehouseField(type);
    if (field.isEmpty() || dm().context().isAdministrator())
        return false;
    Database& db = dm().accountSet();
    const QString stored = QStringLiteral("select count(*) from ") + type + QStringLiteral("_ZB where ID=:id");
    if (db.scalar(stored, {{"id", id}}).toInt() == 0)
        return false;
    const SqlClause scope = WarehouseScopeClause(field, QStringLiteral("and"));
    Params params{{"id", id}};
    params += scope.params;
    if (db.scalar(stored + scope.text, params).toInt() > 0)
        return false;
    if (owner)
        refuse(QStringLiteral("对不起，您没有该仓库单据的权限！"));
    return true;
}

} // namespace foundation
