/*
 * Holds the fixed table of stored document kinds and the search that turns a kind text from a
 * report or query into one row of it. Two small builders fill the rows: one for kinds shown as MDI
 * windows, one for kinds opened modally. The search walks the table from the top and hands back a
 * pointer into it, so the row order is part of the result.
 */
#include "foundation/session/document_opener.h"

namespace foundation {

namespace {

// Without a fourth argument the window name is the menu item, so the purchase order row gets
// CG_DHD for both its right and its window.
DocumentKindEntry mdi(const char* entry, const char* item, const char* caption, const char* window = nullptr)
{
    return DocumentKindEntry{QString::fromUtf8(entry), QString::fromUtf8(item), QString::fromUtf8(caption),
                             QString::fromUtf8(window ? window : item), false};
}

// The window comes before the menu item here, unlike in mdi. A row that leaves out the last two
// arguments has an empty menuItem and so opens without a right; of the modal rows only ZZD_ZB
// names one.
DocumentKindEntry modal(const char* entry, const char* window, const char* item = "", const char* caption = "")
{
    return DocumentKindEntry{QString::fromUtf8(entry), QString::fromUtf8(item), QString::fromUtf8(caption),
                             QString::fromUtf8(window), true};
}

} // namespace

// The list is built on the first call and kept for the whole run, so pointers to its rows stay
// valid.
const QList<DocumentKindEntry>& documentKinds()
{
    // The order matters: a partial kind text takes the first entry that contains it.
    static const QList<DocumentKindEntry> kinds = {
        mdi("QCKCD_ZB,期初库存单", "ZT_SPKC", "期初商品库存单"),
        mdi("DHD_ZB,采购订货单", "CG_DHD", "采购订货单"),
        mdi("RKD_ZB,采购入库单", "CG_RKD", "采购入库单"),
        mdi("THD_ZB,采购退货单", "CG_THD", "采购退货单"),
        mdi("BJD_ZB,同行报价单", "CG_BJD", "同行报价单"),
        mdi("XDD_ZB,销售订货单", "XS_DHD", "销售订货单"),
        mdi("XSD_ZB,销售出库单", "XS_XSD", "销售出库单"),
        mdi("XTD_ZB,销售退货单", "XS_THD", "销售退货单"),
        modal("BHD_ZB,销售补货单", "TFormXS_BHD"),
        mdi("CLD_ZB,拆零单", "KC_CLD", "拆零单"),
        mdi("ASS_ZB,组装单", "KC_ZZD", "组装单"),
        mdi("BSD_ZB,报损单", "KC_BSD", "报损单"),
        mdi("BYD_ZB,报溢单", "KC_BYD", "报溢单"),
        mdi("DBD_ZB,调拨单", "KC_DBD", "调拨单"),
        mdi("PDD_ZB,盘点单", "KC_PDD", "盘点单"),
        mdi("TZD_ZB,库存调整单", "KC_TZD", "库存调整单"),
        mdi("TJD_ZB,调价(促销)单", "KC_TJD", "调价(促销)单"),
        mdi("ORD_ZB,其它入库单", "KC_ORD", "其它入库单"),
        mdi("OCD_ZB,其它出库单", "KC_OCD", "其它出库单"),
        mdi("FKD_ZB,付款单", "JS_FKD", "付款单"),
        mdi("SKD_ZB,收款单", "JS_SKD", "收款单"),
        mdi("HXD_ZB,核销单", "JS_HXD", "核销单"),
        modal("CZD_ZB,充值单", "TFormJS_CZD"),
        mdi("SRD_ZB,收入单", "JS_SRD", "收入单"),
        mdi("ZCD_ZB,支出单", "JS_ZCD", "支出单"),
        modal("ZZD_ZB,取现.存款.转帐单", "TFormJS_ZZD", "JS_ZZD", "取现.存款.转帐单"),
        mdi("FSD_ZB,待摊费用发生单", "JS_FSD", "待摊费用发生单"),
        mdi("TXD_ZB,待摊费用摊销单", "JS_TXD", "待摊费用摊销单"),
        modal("DFD_ZB,兑现积分单", "TFormHY_DFD"),
        modal("JBD_ZB,交(接)班单", "TFormXS204"),
        mdi("JZPZ_ZB,记帐凭证", "ZW_JZPZ", "登记记帐凭证"),
    };
    return kinds;
}

// The match is case-sensitive and may hit any part of the entry. "RKD_ZB" and "采购入库单" both find
// the purchase receipt, and so does the shorter "入库单", because that row stands before "其它入库单".
const DocumentKindEntry* findDocumentKind(const QString& kindText)
{
    // Any string contains the empty string, so without this test an empty kind would open the
    // first row.
    if (kindText.isEmpty())
        return nullptr;
    for (const DocumentKindEntry& kind : documentKinds()) {
        if (kind.entry.contains(kindText))
            return &kind;
    }
    return nullptr;
}

} // namespace foundation
