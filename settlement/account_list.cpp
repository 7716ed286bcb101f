/*
 * Builds account pick lists from the enabled titles of `BM_KM` and copies a chosen title into a
 * document row. Both loaders first turn their argument, account types or roles, into root codes,
 * then let one helper gather the titles below each root. Without any root they leave an empty list
 * that still has its four fields. The choice is passed on as a row index into such a list, so the
 * list must not be reloaded between choosing and `TakeAccount`.
 */
#include "settlement/account_list.h"

#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/rules/form_routines.h"

namespace settlement {

namespace {

/// The enabled titles in path order, and the root codes under which they are listed.
void fillUnder(foundation::Database& db, const QStringList& roots, foundation::DataSet& list)
{
    foundation::DataSet titles;
    titles.open(db, QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where QY_FLAG='T' order by ID") +
                        db.dialect().textOrder());
    list.setFields({QStringLiteral("ID"), QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QC")});
    for (const QString& root : roots) {
        for (int row = 0; row < titles.rowCount(); ++row) {
            const QString path = titles.value(row, QStringLiteral("ID")).toString();
            // An empty root lets every title pass; the `everyWithoutRole` case of
            // `LoadAccountsOfRoles` relies on it.
            if (!root.isEmpty() && !path.startsWith(root))
                continue;
            // A negative level counts as 0, so the indent never gets a negative length; level 2
            // puts four blanks before the name.
            const int level = std::max(0, titles.value(row, QStringLiteral("CC")).toInt());
            const int entry = list.append();
            list.setValue(entry, QStringLiteral("ID"), path);
            list.setValue(entry, QStringLiteral("BM"), titles.value(row, QStringLiteral("BM")));
            list.setValue(entry, QStringLiteral("MC"),
                          QString(2 * level, u' ') + titles.value(row, QStringLiteral("MC")).toString());
            list.setValue(entry, QStringLiteral("QC"), titles.value(row, QStringLiteral("QC")));
        }
    }
}

} // namespace

void LoadAccountsOfTypes(foundation::Database& db, const QStringList& types, foundation::DataSet& list)
{
    foundation::DataSet roots;
    roots.open(db, QStringLiteral("select BM,LX from BM_KM where QY_FLAG='T' order by ID") + db.dialect().textOrder());
    QStringList codes;
    for (int row = 0; row < roots.rowCount(); ++row) {
        const QString code = roots.value(row, QStringLiteral("BM")).toString();
        // A title without a code is skipped even when its type fits, because an empty root would
        // list every title.
        if (!code.isEmpty() && types.contains(roots.value(row, QStringLiteral("LX")).toString()))
            codes << code;
    }
    list.clear();
    if (codes.isEmpty()) {
        list.setFields({QStringLiteral("ID"), QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QC")});
        return;
    }
    fillUnder(db, codes, list);
}

void LoadAccountsOfRoles(foundation::Database& db, const QStringList& roles, bool everyWithoutRole,
                         foundation::DataSet& list)
{
    QStringList codes;
    for (const QString& role : roles) {
        const QString code = foundation::GetAccountCodeByName(role);
        if (!code.isEmpty())
            codes << code;
    }
    list.clear();
    // The single empty root matches every path in `fillUnder`. With two or more roles the flag has
    // no effect.
    if (codes.isEmpty() && everyWithoutRole && roles.size() == 1)
        codes << QString();
    if (codes.isEmpty()) {
        list.setFields({QStringLiteral("ID"), QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QC")});
        return;
    }
    fillUnder(db, codes, list);
}

void TakeAccount(const foundation::DataSet& list, int entry, foundation::DataSet& target, int row,
                 const QString& prefix)
{
    const bool found = entry >= 0 && entry < list.rowCount();
    const QStringList path = found ? list.value(entry, QStringLiteral("ID")).toString().split(u',') : QStringList();
    // Writes only fields the target has and only values that differ, so the same routine serves
    // rows with different fields and an unchanged value sets off no change signal.
    const auto put = [&](const QString& field, const QVariant& value) {
        const QString name = prefix + field;
        if (target.hasField(name) && target.value(row, name) != value)
            target.setValue(row, name, value);
    };
    put(QStringLiteral("KMBM"), found ? list.value(entry, QStringLiteral("BM")) : QVariant());
    put(QStringLiteral("KMQC"),
        found ? QVariant(list.value(entry, QStringLiteral("QC")).toString().trimmed()) : QVariant());
    // The path "1,12,123,1234" gives 1, 12 and 123. The path "1,12" leaves the third field an
    // empty string, while an entry outside the list writes null to all three.
    for (int part = 0; part < 3; ++part)
        put(QStringLiteral("KM%1BM").arg(part + 1), found ? QVariant(path.value(part)) : QVariant());
}

} // namespace settlement
