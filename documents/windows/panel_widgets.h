#pragma once
// The small widgets the document windows build their panels from (tool and push buttons, master
// boxes, the row navigator, money texts), shared with the other windows of the subsystems that lay
// out their panels the same way.

#include "foundation/windows/form_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QVariant>

namespace documents::panel {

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

/// A tool button that shows its caption only.
inline QToolButton* toolButton(const char* name, const QString& caption, QWidget* parent)
{
    return foundation::textToolButton(name, caption, parent);
}

/// A push button that Enter does not press unless it has the focus.
inline QPushButton* pushButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

/// The menu `button` pops up at once, without a click on an arrow.
inline QMenu* popupMenu(QToolButton* button, const char* name)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(QLatin1String(name));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

/// The orders take a prepayment where the other documents show the amount due: the reduction and
/// paid-now boxes go with their captions, and `due` becomes an editable box under `caption`.
inline void prepaymentInDueBox(QLineEdit* reduction, QLineEdit* paidNow, QLineEdit* due, const QString& caption,
                               int editTag)
{
    for (QLineEdit* box : {reduction, paidNow}) {
        if (QLabel* label = captionOf(box))
            label->hide();
        box->hide();
    }
    if (QLabel* label = captionOf(due))
        label->setText(caption);
    due->setReadOnly(false);
    due->setFocusPolicy(Qt::StrongFocus);
    due->setProperty("tag", editTag);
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

/// The row navigator above a grid: first, prior, next, last, insert and delete.
inline QWidget* recordNavigator(QWidget* parent)
{
    auto* navigator = new QWidget(parent);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(navigator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<std::tuple<const char*, QString, QString>> moves = {
        {"nbFirst", QStringLiteral("|◀"), QStringLiteral("首行")},
        {"nbPrior", QStringLiteral("◀"), QStringLiteral("上行")},
        {"nbNext", QStringLiteral("▶"), QStringLiteral("下行")},
        {"nbLast", QStringLiteral("▶|"), QStringLiteral("尾行")},
        {"nbInsert", QStringLiteral("+"), QStringLiteral("增加")},
        {"nbDelete", QStringLiteral("−"), QStringLiteral("删除")}};
    for (const auto& [name, glyph, hint] : moves) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QLatin1String(name));
        button->setText(glyph);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setToolTip(hint);
        layout->addWidget(button);
    }
    return navigator;
}

} // namespace documents::panel
