/*
 * Drives document windows and the main window through their own widgets and supplies the fixture
 * around them. Cell entry runs from openCell, which starts editing, through typeCell, which fills
 * the editor and posts it, to typeLines, which repeats that for each line. Keys travel as an event
 * sent to one widget, as a click wherever the focus is, or straight into the window's key handler;
 * the focus route relies on takeKeyboard having succeeded. An ASSERT in a helper returns from that
 * helper alone, so its caller carries on unless it checks for the failure.
 */
#include "tests/purchasing_sales/window_test_support.h"

#include "documents/document_model.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/window_setup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace testing_support {

void choose(QComboBox* box, const QString& code)
{
    // findData gives -1 for an unknown code, and setCurrentIndex(-1) would quietly clear the box,
    // so the index is checked first.
    const int index = box->findData(code);
    ASSERT_GE(index, 0) << code.toStdString();
    box->setCurrentIndex(index);
}

// Null also comes back when the cell exists but opens no editor, because indexWidget then has
// nothing to return.
QWidget* openCell(foundation::DataGrid* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->columnOfField(field));
    if (!index.isValid())
        return nullptr;
    grid->setCurrentIndex(index);
    grid->edit(index);
    return grid->indexWidget(index);
}

void typeCell(foundation::DataGrid* grid, int row, const QString& field, const QString& text)
{
    // Checked apart from the editor, so that a missing cell and a cell that refuses editing fail
    // on different lines.
    ASSERT_TRUE(grid->model()->index(row, grid->columnOfField(field)).isValid()) << field.toStdString();
    QWidget* editor = openCell(grid, row, field);
    ASSERT_NE(editor, nullptr) << field.toStdString();
    // The editor may be the line edit itself or a composite widget that holds one.
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box)
        box = editor->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr) << field.toStdString();
    box->setText(text);
    // setText resets the modified flag, so the flag must be set after it for the text to count as
    // typed.
    box->setModified(true);
    grid->postEdit();
}

void clickNavigator(documents::DocumentWindow& w, const char* button)
{
    w.DBNavigator1->findChild<QToolButton*>(QLatin1String(button))->click();
}

void typeLines(documents::DocumentWindow& w, const TypedLines& lines)
{
    // The first line must already exist: three entries click nbInsert twice and fill rows 0, 1 and
    // 2.
    for (int row = 0; row < lines.size(); ++row) {
        if (row > 0)
            clickNavigator(w, "nbInsert");
        typeCell(w, row, QStringLiteral("SPBM"), lines.at(row).first);
        typeCell(w, row, QStringLiteral("SL"), lines.at(row).second);
    }
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    // The event carries no text, so it suits command keys and not the typing of characters.
    // sendEvent delivers it before returning, which lets it live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

void takeKeyboard(QWidget* widget)
{
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    // Focus set in an inactive window is only remembered, so activation has to be complete before
    // setFocus can be verified.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    widget->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), widget);
}

// toLatin1 yields 0 for a character outside Latin-1, so Chinese text cannot be entered this way.
void typeKeys(const QString& keys)
{
    // Sent to no widget, each key goes where the focus is at that moment, as an editor opened by
    // the first key takes the rest.
    for (const QChar key : keys)
        QTest::keyClick(static_cast<QWidget*>(nullptr), key.toLatin1());
}

void pressKeyboard(int key, Qt::KeyboardModifiers modifiers)
{
    // Both casts pick an overload: a bare nullptr could mean a widget or a window, and an int
    // would convert to the character version.
    QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key), modifiers);
}

bool pressKey(documents::DocumentWindow& w, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    return w.FormKeyDown(&press);
}

QMdiSubWindow* openFromMenu(foundation::TFormMain& main, const QString& command)
{
    QAction* item = main.menuItem(command);
    const bool enabled = item && item->isEnabled();
    // ASSERT cannot be used in a function that returns a value, hence EXPECT followed by a null
    // return.
    EXPECT_TRUE(enabled) << command.toStdString();
    if (!enabled)
        return nullptr;
    main.runCommand(command);
    return main.mdiArea()->activeSubWindow();
}

QString currentTabText(foundation::TFormMain& main)
{
    return main.tabStrip()->tabText(main.tabStrip()->currentIndex());
}

void expectMenuWindows(std::initializer_list<MenuWindow> windows, bool reopen)
{
    purchasing_sales::registerDocumentWindows();
    foundation::TFormMain main;
    for (const MenuWindow& c : windows) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromLatin1(c.command);
        QMdiSubWindow* sub = openFromMenu(main, command);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(c.isKind(sub->widget()));
        EXPECT_EQ(currentTabText(main), QString::fromUtf8(c.caption));
        if (reopen) {
            main.runCommand(command);
            EXPECT_EQ(main.mdiArea()->activeSubWindow(), sub);
        }
    }
    // The count holds only if the commands in the list are all different, since a repeated one
    // brings back its first window.
    if (reopen) {
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), static_cast<qsizetype>(windows.size()));
    }
    foundation::windowRegistry().clear();
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(setUpAccountSet(foundation::DbKind::SQLite));
}

void WindowTest::TearDown()
{
    verifyScriptsAndTearDown();
}

void WindowTest::approve(documents::DocumentWindow& w)
{
    // The answer is scripted before the click because the message appears while btOKClick is
    // running.
    prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("审核通过成功！"));
    w.btOKClick();
    ASSERT_TRUE(w.model().isApproved());
}

double WindowTest::stockOf(const QString& warehouse, const char* column, const QString& product)
{
    // A column name cannot be a bound parameter, so it is put into the SQL text; the warehouse and
    // product are bound.
    return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                  {{"ck", warehouse}, {"sp", product}});
}

} // namespace testing_support
