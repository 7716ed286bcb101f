/*
 * Turns what a grid or combo box holds into plain string lists that tests can compare, and drives
 * a list window through simulated keys, a button click or an emitted signal.
 */
#include "tests/support/widget_support.h"

#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

QStringList shownColumnTitles(const foundation::DataGrid& grid)
{
    QStringList titles;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.isColumnVisible(column))
            titles << grid.columnTitle(column);
    return titles;
}

QStringList comboTexts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

void confirmRow(QWidget& list, foundation::DataGrid& grid, int row, Confirm how)
{
    const QModelIndex index = grid.model()->index(row, 0);
    // Comes before the switch because neither the keys nor the button click carry a row.
    grid.setCurrentIndex(index);
    switch (how) {
    case Confirm::Enter:
        QTest::keyClick(&grid, Qt::Key_Return);
        break;
    case Confirm::Plus:
        QTest::keyClick(&grid, '+');
        break;
    case Confirm::Button: {
        auto* choice = list.findChild<QPushButton*>(QStringLiteral("btChoice"));
        // A failed ASSERT leaves only this function; the calling test runs on unless it checks for
        // fatal failures.
        ASSERT_NE(choice, nullptr);
        choice->click();
        break;
    }
    case Confirm::DoubleClick:
        // Emitting the signal directly needs no mouse position.
        emit grid.doubleClicked(index);
        break;
    case Confirm::Escape:
        QTest::keyClick(&grid, Qt::Key_Escape);
        break;
    }
}

} // namespace testing_support
