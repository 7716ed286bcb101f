// Without a window manager nobody hands the keyboard back when a dialog or a menu closes: the keeper
// activates what remains, so the program's shortcuts keep working.

#include "foundation/windows/focus_keeper.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// Shows `closing` over `main`, then hides it and takes the activation away, as a bare X server does.
QWidget* activeAfterClosing(QWidget& main, QWidget& closing)
{
    main.show();
    main.activateWindow();
    closing.show();
    closing.activateWindow();
    QApplication::processEvents();
    closing.hide();
    QApplication::setActiveWindow(nullptr);
    QTest::qWait(20);
    return QApplication::activeWindow();
}

TEST(FocusKeeper, TheOwnerOfAClosedDialogOrMenuIsActivatedAgain)
{
    foundation::installFocusKeeper();
    QWidget main;
    QDialog dialog(&main);
    EXPECT_EQ(activeAfterClosing(main, dialog), &main);
    QMenu menu(&main);
    menu.addAction(QStringLiteral("审核"));
    EXPECT_EQ(activeAfterClosing(main, menu), &main);
}

TEST(FocusKeeper, AModalDialogStillOpenComesFirst)
{
    foundation::installFocusKeeper();
    QWidget main;
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    QDialog message(&modal);
    modal.show();
    EXPECT_EQ(activeAfterClosing(main, message), &modal);
    modal.hide();
}

} // namespace
