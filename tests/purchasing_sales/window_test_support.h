#pragma once
// What every headless window test does the way a clerk does it: typing into the grid through its
// cell editor, choosing in a look-up box, pressing keys, and opening a window from the main menu;
// and the fixture that builds the account set on SQLite and checks every scripted answer was used.

#include "documents/windows/document_window.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <utility>

class QComboBox;
class QMdiSubWindow;
class QWidget;

namespace foundation {
class DataGrid;
class TFormMain;
} // namespace foundation

namespace testing_support {

/// Product codes with the quantities typed for them, one line each.
using TypedLines = QList<std::pair<QString, QString>>;

/// Chooses the item of `box` whose data is `code`; fails the test when there is none.
void choose(QComboBox* box, const QString& code);

/// Opens the editor of a cell, as the clerk starts typing into it; null when there is no such cell.
QWidget* openCell(foundation::DataGrid* grid, int row, const QString& field);
inline QWidget* openCell(documents::DocumentWindow& w, int row, const QString& field)
{
    return openCell(w.DBGridEh1, row, field);
}

/// Types into a cell through the grid's own editor, as the clerk does.
void typeCell(foundation::DataGrid* grid, int row, const QString& field, const QString& text);
inline void typeCell(documents::DocumentWindow& w, int row, const QString& field, const QString& text)
{
    typeCell(w.DBGridEh1, row, field, text);
}

/// Clicks a button of the window's line navigator, e.g. "nbInsert".
void clickNavigator(documents::DocumentWindow& w, const char* button);

/// Types the products and quantities into the lines, inserting a line before each after the first.
void typeLines(documents::DocumentWindow& w, const TypedLines& lines);

/// Sends a key press to `target` as the keyboard would.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Shows the window as the active one with the keyboard in `widget`; fails the test when the
/// platform does not activate it.
void takeKeyboard(QWidget* widget);

/// Presses and releases each key of `keys` where the keyboard focus is, as the clerk types them.
void typeKeys(const QString& keys);

/// Presses and releases a key where the keyboard focus is.
void pressKeyboard(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Hands a key press to the window's own key handling; true when it took the key.
bool pressKey(documents::DocumentWindow& w, int key, Qt::KeyboardModifiers modifiers);

/// Runs a menu command, which must be enabled, and gives the window it made current.
QMdiSubWindow* openFromMenu(foundation::TFormMain& main, const QString& command);

/// The caption of the current tab of the main window.
QString currentTabText(foundation::TFormMain& main);

/// Runs `act` on the window of type T that the next action shows modally, once its loop runs (never
/// after `context` is gone); a window `act` leaves open is hidden, which ends its loop.
template <typename T> void whenModal(QObject* context, std::function<void(T&)> act)
{
    QTimer::singleShot(0, context, [act = std::move(act)] {
        auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->hide();
            return;
        }
        act(*form);
        if (form->isVisible()) {
            ADD_FAILURE() << T::staticMetaObject.className() << " stayed open";
            form->hide();
        }
    });
}

/// A menu command, the caption of the tab it opens and a test of the window's kind.
struct MenuWindow
{
    const char* command;
    const char* caption;
    bool (*isKind)(QWidget*);
};

/// Opens each command's window from the menu of a new main window and checks its kind and tab
/// caption; with `reopen`, running a command again must bring back its window, not open a second.
void expectMenuWindows(std::initializer_list<MenuWindow> windows, bool reopen);

/// A window test on a fresh SQLite account set; every scripted answer must have been used.
class WindowTest : public ::testing::Test, protected DocumentFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Approves the document through its button and expects the confirmation.
    void approve(documents::DocumentWindow& w);

    /// A column of the stock row of the product in the warehouse.
    double stockOf(const QString& warehouse, const char* column, const QString& product);
};

} // namespace testing_support
