/*
 * Answers the program's prompts with Qt's modal dialogs. The helpers translate the program's
 * icons, buttons and answers into Qt's, and each dialog's result is turned back into an Answer or
 * an optional value. Cancelling a text or file dialog gives nullopt, so callers need not know Qt's
 * own conventions.
 */
#include "foundation/windows/qt_prompter.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace foundation {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators above; the box then shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton boxButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QWidget* dialogParent()
{
    // Null when no window of the program is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

std::optional<QString> chosenFile(const QString& fileName)
{
    // Qt's file dialogs report a cancel as an empty name.
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

} // namespace

void QtPrompter::message(const QString& caption, const QString& text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, dialogParent());
    box.exec();
}

Answer QtPrompter::ask(const QString& caption, const QString& text, Buttons buttons, Answer preselected,
                       MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, boxButtons(buttons), dialogParent());
    // Qt ignores a default that is not among the box's buttons, such as Yes in an Ok and Cancel
    // box, and picks its own.
    box.setDefaultButton(boxButton(preselected));
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // With no clicked button, as when the box is closed by code, standardButton gives NoButton
        // and the answer comes from the button set instead.
        return escapeAnswer(buttons);
    }
}

std::optional<QString> QtPrompter::input(const QString& caption, const QString& label, const QString& text,
                                         bool password)
{
    bool accepted = false;
    const QString value = QInputDialog::getText(dialogParent(), caption, label,
                                                password ? QLineEdit::Password : QLineEdit::Normal, text, &accepted);
    // The flag, not the text, tells a cancel: OK on an empty field returns an empty string, not
    // nullopt.
    if (!accepted)
        return std::nullopt;
    return value;
}

std::optional<QString> QtPrompter::openFileName(const QString& caption, const QString& path, const QString& filter)
{
    return chosenFile(QFileDialog::getOpenFileName(dialogParent(), caption, path, filter));
}

std::optional<QString> QtPrompter::saveFileName(const QString& caption, const QString& path, const QString& filter)
{
    return chosenFile(QFileDialog::getSaveFileName(dialogParent(), caption, path, filter));
}

std::optional<QString> QtPrompter::folderName(const QString& caption, const QString& path)
{
    return chosenFile(QFileDialog::getExistingDirectory(dialogParent(), caption, path));
}

void QtPrompter::setBusy(bool busy)
{
    // Qt keeps override cursors on a stack, so each true needs its own false. After two nested
    // calls with true, one false still leaves the wait cursor showing.
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

} // namespace foundation
