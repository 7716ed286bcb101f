#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QVariant>

namespace purchasing_sales::panel {

/// A money value with two decimals; empty for none.
inline QString moneyText(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty() ? QString() : QString::number(value.toDouble(), 'f', 2);
}

/// The caption beside a box of a grid-laid panel.
inline QLabel* captionOf(QWidget* box)
{
    auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
    const int index = grid ? grid->indexOf(box) : -1;
    if (index < 0)
        return nullptr;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    QLayoutItem* item = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

/// A master box: an editable one carries `editTag`, a read-only one is left out of the tab chain.
inline QLineEdit* masterBox(const char* name, QWidget* parent, bool editable, int editTag)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (editable) {
        edit->setProperty("tag", editTag);
    } else {
        edit->setReadOnly(true);
        // Enter and Tab pass over what the clerk cannot change.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    return edit;
}

} // namespace purchasing_sales::panel
