// The kinds the document opener knows, and which one a partial kind text reaches.

#include "foundation/session/document_opener.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Checks which entry of the document list findDocumentKind reaches from a whole or partial text,
// then checks that the fields of all entries agree with each other. The cases are run one by one
// through the parameterised test, and a null entry means that the search has to return a null
// pointer.
struct KindCase
{
    const char* kindText;
    const char* entry; ///< null: no kind
};

class DocumentKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(DocumentKinds, FirstEntryContainingTheTextWins)
{
    const DocumentKindEntry* kind = findDocumentKind(QString::fromUtf8(GetParam().kindText));
    // Cases without a kind end here, before the pointer is dereferenced.
    if (!GetParam().entry) {
        EXPECT_EQ(kind, nullptr);
        return;
    }
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->entry, QString::fromUtf8(GetParam().entry));
}

// Several entries contain 单, so the order of the list decides and the opening stock document wins.
// The empty text needs its own rule, since every string contains it, yet no kind may be found.
INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentKinds,
    ::testing::Values(KindCase{"入库单", "RKD_ZB,采购入库单"}, KindCase{"其它入库单", "ORD_ZB,其它入库单"},
                      KindCase{"单", "QCKCD_ZB,期初库存单"}, KindCase{"记帐凭证", "JZPZ_ZB,记帐凭证"},
                      KindCase{"XSD_ZB", "XSD_ZB,销售出库单"}, KindCase{"THD_ZB,采购退货单", "THD_ZB,采购退货单"},
                      KindCase{"退货单", "THD_ZB,采购退货单"}, KindCase{"ZZD", "ZZD_ZB,取现.存款.转帐单"},
                      KindCase{"提货单", nullptr}, KindCase{"", nullptr}));

TEST(DocumentKinds, RightsAndWindowsOfTheKinds)
{
    EXPECT_EQ(documentKinds().size(), 31);
    for (const DocumentKindEntry& kind : documentKinds()) {
        const QString table = kind.entry.section(QLatin1Char(','), 0, 0);
        // Replenishment, top-up, points-redemption and handover documents open without a right.
        const bool unchecked = table == u"BHD_ZB" || table == u"CZD_ZB" || table == u"DFD_ZB" || table == u"JBD_ZB";
        EXPECT_EQ(kind.menuItem.isEmpty(), unchecked) << kind.entry.toStdString();
        EXPECT_FALSE(kind.window.isEmpty());
        // A window that is not modal bears the name of its menu item. As no window name is empty,
        // the four kinds without a menu item have to be modal.
        if (!kind.modal) {
            EXPECT_EQ(kind.window, kind.menuItem) << kind.entry.toStdString();
        }
    }
    const DocumentKindEntry* opening = findDocumentKind(QStringLiteral("QCKCD_ZB"));
    EXPECT_EQ(opening->menuItem, QStringLiteral("ZT_SPKC"));
    EXPECT_EQ(opening->rightCaption, QStringLiteral("期初商品库存单"));
    // The text stands in the caption, after the comma, so the search covers more than the table
    // name.
    const DocumentKindEntry* transfer = findDocumentKind(QStringLiteral("取现"));
    EXPECT_TRUE(transfer->modal);
    EXPECT_EQ(transfer->menuItem, QStringLiteral("JS_ZZD"));
}

} // namespace
