/*
 * Checks how ticks spread in TMyTreeView: a left click on a box carries over to the direct parent
 * and the whole subtree, while SetChecked and the space key change a single node. The fixture
 * shows a small expanded tree, maps names to items and records each OnCheckCilck event. Tests
 * prepare ticks with SetChecked, which fires no event, click at positions worked out from the
 * widget style, and compare the set of ticked names. Items must be expanded and visible before a
 * click, or they have no rectangle to aim at.
 */
#include "foundation/windows/check_tree.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using foundation::TMyTreeView;

namespace {

struct Event
{
    std::string node;
    bool check;
    // Read inside the handler, which shows whether the event comes before or after the parent is
    // updated.
    bool parentTickedAtEvent;
};

/// A shown tree, all expanded:
///   A
///   ├ B1
///   │ ├ C1
///   │ │ └ D1
///   │ └ C2
///   └ B2
class CheckTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* a = add("A", nullptr);
        auto* b1 = add("B1", a);
        auto* c1 = add("C1", b1);
        add("D1", c1);
        add("C2", b1);
        add("B2", a);
        m_tree.resize(400, 300);
        m_tree.expandAll();
        m_tree.show();
        // For the top node parent() is null, which GetChecked answers with false.
        QObject::connect(&m_tree, &TMyTreeView::OnCheckCilck, [this](QTreeWidgetItem* node, bool check) {
            m_events.push_back({node->text(0).toStdString(), check, m_tree.GetChecked(node->parent())});
        });
    }

    QTreeWidgetItem* add(const char* name, QTreeWidgetItem* parent)
    {
        const QStringList texts{QString::fromUtf8(name)};
        auto* item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(&m_tree, texts);
        m_nodes[name] = item;
        return item;
    }

    // at() throws on an unknown name, where operator[] would quietly add a null item.
    QTreeWidgetItem* node(const std::string& name) { return m_nodes.at(name); }

    void tick(const std::set<std::string>& names)
    {
        for (const auto& name : names)
            m_tree.SetChecked(node(name), true);
    }

    /// The ticked nodes; fails on any state other than ticked or unticked.
    std::set<std::string> ticked()
    {
        std::set<std::string> names;
        for (const auto& [name, item] : m_nodes) {
            const Qt::CheckState state = item->checkState(0);
            EXPECT_TRUE(state == Qt::Checked || state == Qt::Unchecked) << name << " is partly ticked";
            if (state == Qt::Checked)
                names.insert(name);
        }
        return names;
    }

    // Rebuilds by hand the option an item is drawn with, so the style can tell where box and text
    // lie. Without HasCheckIndicator the style would reserve no room for the box.
    QStyleOptionViewItem itemOption(QTreeWidgetItem* item)
    {
        QStyleOptionViewItem option;
        option.initFrom(m_tree.viewport());
        option.rect = m_tree.visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text(0);
        option.checkState = item->checkState(0);
        return option;
    }

    QPoint boxCentre(QTreeWidgetItem* item)
    {
        const QStyleOptionViewItem option = itemOption(item);
        return m_tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &m_tree).center();
    }

    QPoint textCentre(QTreeWidgetItem* item)
    {
        const QStyleOptionViewItem option = itemOption(item);
        return m_tree.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &m_tree).center();
    }

    // Sent to the viewport because the item rectangles are in its coordinates.
    void click(const std::string& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_tree.viewport(), button, {}, boxCentre(node(name)));
    }

    TMyTreeView m_tree;
    // The tree owns the items; this map only looks them up.
    std::map<std::string, QTreeWidgetItem*> m_nodes;
    std::vector<Event> m_events;
};

TEST_F(CheckTreeTest, EveryNodeStartsWithAnUntickedBox)
{
    for (const auto& [name, item] : m_nodes) {
        // Qt draws a box only when this role holds a value, so an invalid one means no box, not an
        // unticked one.
        const QVariant state = item->data(0, Qt::CheckStateRole);
        EXPECT_TRUE(state.isValid()) << name << " has no box";
        EXPECT_EQ(state.toInt(), Qt::Unchecked) << name;
        EXPECT_FALSE(m_tree.GetChecked(item)) << name;
    }
    // A null node counts as unticked, and setting it must be harmless.
    EXPECT_FALSE(m_tree.GetChecked(nullptr));
    m_tree.SetChecked(nullptr, true);
}

TEST_F(CheckTreeTest, LeftClickOnABoxUpdatesTheDirectParentAndEveryDescendant)
{
    // Ticking also ticks the direct parent but goes no higher: D1 ticks C1, not B1. Clearing
    // unticks the parent only when no ticked child remains: with A, B1 and C1 ticked, clearing C1
    // leaves B1 without one, so B1 goes too, while A stays although its child was cleared. A
    // parent that was already unticked is not ticked because another child still is.
    const struct
    {
        const char* label;
        std::set<std::string> before;
        std::string clicked;
        std::set<std::string> after;
    } cases[] = {
        {"ticking a leaf ticks its parent only", {}, "D1", {"D1", "C1"}},
        {"ticking a middle node ticks its parent and its subtree", {}, "B1", {"A", "B1", "C1", "D1", "C2"}},
        {"ticking the top ticks three levels below", {}, "A", {"A", "B1", "B2", "C1", "C2", "D1"}},
        {"clearing the top clears three levels below", {"A", "B1", "B2", "C1", "C2", "D1"}, "A", {}},
        {"clearing the only ticked child clears the parent", {"A", "B1", "C1"}, "C1", {"A"}},
        {"clearing one of two ticked children keeps the parent", {"B1", "C1", "C2"}, "C1", {"B1", "C2"}},
        {"a parent left unticked stays so while a child is ticked", {"C1", "C2"}, "C1", {"C2"}},
        {"ticking a child of a ticked parent leaves the rest", {"A", "B1"}, "C2", {"A", "B1", "C2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one tree, and SetChecked does not spread, so every node is cleared on
        // its own.
        for (const auto& [name, item] : m_nodes)
            m_tree.SetChecked(item, false);
        tick(c.before);
        click(c.clicked);
        EXPECT_EQ(ticked(), c.after);
    }
}

// C1 is D1's parent. It is still unticked during the first event and still ticked during the
// second, and after that it loses its only ticked child, leaving nothing ticked.
TEST_F(CheckTreeTest, LeftClickOnABoxFiresTheEventWithTheNewStateBeforeTheParentFollows)
{
    click("D1");
    click("D1");
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[0].node, "D1");
    EXPECT_TRUE(m_events[0].check);
    EXPECT_FALSE(m_events[0].parentTickedAtEvent);
    EXPECT_EQ(m_events[1].node, "D1");
    EXPECT_FALSE(m_events[1].check);
    EXPECT_TRUE(m_events[1].parentTickedAtEvent);
    EXPECT_EQ(ticked(), std::set<std::string>{});
}

TEST_F(CheckTreeTest, OtherClicksChangeNothingAndFireNothing)
{
    const struct
    {
        const char* label;
        Qt::MouseButton button;
        bool onBox;
    } cases[] = {
        {"right click on the box", Qt::RightButton, true},
        {"left click on the text", Qt::LeftButton, false},
        {"right click on the text", Qt::RightButton, false},
    };
    QTreeWidgetItem* b1 = node("B1");
    // Makes sure the text position really hits B1 and is not the box, or the text cases would
    // prove nothing.
    ASSERT_EQ(m_tree.itemAt(textCentre(b1)), b1);
    ASSERT_NE(textCentre(b1), boxCentre(b1));
    // C2 is a child of B1, so a click that wrongly took effect on B1 would alter this set or add
    // to it.
    tick({"C2"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTest::mouseClick(m_tree.viewport(), c.button, {}, c.onBox ? boxCentre(b1) : textCentre(b1));
        EXPECT_EQ(ticked(), std::set<std::string>{"C2"});
        EXPECT_TRUE(m_events.empty());
    }
}

TEST_F(CheckTreeTest, SetCheckedTouchesOnlyTheNodeAndFiresNothing)
{
    tick({"C1", "D1", "C2"});
    m_tree.SetChecked(node("B1"), true);
    // B1 is ticked while its parent A stays clear; clearing it next leaves its children C1 and C2
    // ticked.
    EXPECT_EQ(ticked(), (std::set<std::string>{"B1", "C1", "D1", "C2"}));
    m_tree.SetChecked(node("B1"), false);
    m_tree.SetChecked(node("D1"), false);
    EXPECT_EQ(ticked(), (std::set<std::string>{"C1", "C2"}));
    EXPECT_TRUE(m_events.empty());
}

TEST_F(CheckTreeTest, SpaceTogglesOnlyTheCurrentNodeAndFiresNothing)
{
    m_tree.setCurrentItem(node("C1"));
    QTest::keyClick(&m_tree, Qt::Key_Space);
    // Neither the parent B1 nor the child D1 follows, unlike after a click on the box.
    EXPECT_EQ(ticked(), std::set<std::string>{"C1"});
    EXPECT_TRUE(m_events.empty());
}

TEST_F(CheckTreeTest, NodesAddedWithQtTriStateGetAPlainBox)
{
    auto* group = new QTreeWidgetItem(QStringList{QStringLiteral("E")});
    // With this flag Qt derives a parent's state from its children and can show it partly ticked.
    // The tree has to remove it from items that were built before being added.
    group->setFlags(group->flags() | Qt::ItemIsAutoTristate);
    auto* first = new QTreeWidgetItem(group, QStringList{QStringLiteral("E1")});
    new QTreeWidgetItem(group, QStringList{QStringLiteral("E2")});
    m_tree.addTopLevelItem(group);
    m_nodes["E"] = group;
    m_nodes["E1"] = first;
    // The expandAll in SetUp came before these nodes, so E has to be expanded now for E1 to be
    // clickable.
    m_tree.expandAll();

    EXPECT_FALSE(group->flags() & Qt::ItemIsAutoTristate);
    EXPECT_TRUE(first->data(0, Qt::CheckStateRole).isValid());
    click("E1");
    // E2 stays unticked, so Qt's own tri-state would leave E partly ticked, which ticked() reports
    // as a failure.
    EXPECT_EQ(ticked(), (std::set<std::string>{"E", "E1"}));
}

} // namespace
