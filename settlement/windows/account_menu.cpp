/*
 * Builds a menu from an account list, runs it at the cursor and maps the chosen action back to its
 * row.
 */
#include "settlement/windows/account_menu.h"

#include "foundation/db/data_set.h"

#include <QCursor>
#include <QMenu>

namespace settlement {

int chooseFromAccountList(const foundation::DataSet& accounts, QWidget* parent)
{
    QMenu menu(parent);
    for (int row = 0; row < accounts.rowCount(); ++row) {
        QAction* entry = menu.addAction(accounts.value(row, QStringLiteral("BM")).toString() + QStringLiteral("  ") +
                                        accounts.value(row, QStringLiteral("MC")).toString());
        entry->setData(row);
    }
    // exec() gives null when the menu is dismissed; row 0 is a valid choice.
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : -1;
}

} // namespace settlement
