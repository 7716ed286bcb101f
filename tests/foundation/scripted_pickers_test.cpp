// The picker service seam: callers get the scripted answers in order, every request is recorded, and
// an unexpected request, a wrong argument or an unused script entry fails the test.

#include "foundation/db/data_set.h"
#include "tests/support/scripted_pickers.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::PickedCode;
using foundation::pickers;
using testing_support::PickerKind;
using testing_support::ScopedPickers;
using testing_support::ScriptedPickers;

namespace {

/// A supplier box as documents have it: the picker button fills the code and the name.
struct SupplierBox
{
    QString code;
    QString name;

    // Asks whichever service is installed at the moment of the click. Without a choice both fields
    // keep their values, so code and name always change together.
    void pickClick()
    {
        if (const std::optional<PickedCode> picked = pickers().ChoosePartner(QStringLiteral("GHS"))) {
            code = picked->code;
            name = picked->name;
        }
    }
};

// Fills only BM, one row per code in the given order; MC stays unset. The row index of a match is
// therefore its position in codes.
void fillMatches(DataSet& matches, const QStringList& codes)
{
    matches.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
    for (const QString& code : codes)
        matches.setValue(matches.append(), QStringLiteral("BM"), code);
}

// Goes through pickers(), as a document would, and not through the script directly.
TEST(ScriptedPickers, APartnerPickedThroughTheScriptReachesTheCaller)
{
    // Kept to prove that the end of the inner block puts the earlier service back.
    foundation::Pickers* before = &pickers();
    ScriptedPickers script;
    {
        // Installs the script for this block only; script itself lives on, so its requests can be
        // read afterwards.
        ScopedPickers installed(script);
        EXPECT_EQ(&pickers(), &script);
        script.expectPartner(QStringLiteral("GHS"), PickedCode{QStringLiteral("10001"), QStringLiteral("华丰食品")});
        // An empty answer stands for a picker closed without a choice.
        script.expectPartner(QStringLiteral("GHS"), std::nullopt);

        SupplierBox box;
        box.pickClick();
        EXPECT_EQ(box.code, QStringLiteral("10001"));
        EXPECT_EQ(box.name, QStringLiteral("华丰食品"));
        box.pickClick(); // closed without OK: the box keeps what it had
        EXPECT_EQ(box.code, QStringLiteral("10001"));
    }
    EXPECT_EQ(&pickers(), before);
    // The request that was answered with nothing is recorded as well.
    ASSERT_EQ(script.requests().size(), 2);
    EXPECT_EQ(script.requests().at(0).kind, PickerKind::Partner);
    EXPECT_EQ(script.requests().at(0).arguments, QStringList{"GHS"});
}

// Entries are used up in the order they were added, so the calls below must follow the same order
// as the expectations.
TEST(ScriptedPickers, EveryRequestKindIsAnsweredFromTheScript)
{
    ScriptedPickers script;
    const PickedCode employee{QStringLiteral("001"), QStringLiteral("李明")};
    const PickedCode warehouse{QStringLiteral("01"), QStringLiteral("总仓")};
    const PickedCode item{QStringLiteral("02"), QStringLiteral("销售部")};
    const PickedCode unit{QStringLiteral("03"), QStringLiteral("箱")};
    // The last argument is the answer, a zero-based row: 2 picks the third code, 30002.
    script.expectPartnerFromList({"10001", "30001", "30002"}, 2);
    script.expectCode(QStringLiteral("计量单位"), QString(), QStringLiteral("BM_JLDW"), unit);
    script.expectEmployee(QStringLiteral("经手人"), QStringLiteral("张"), QStringLiteral("01"), employee);
    script.expectWarehouse(warehouse);
    script.expectAuxItem(QStringLiteral("BM"), QStringLiteral("02"), item);

    DataSet matches;
    fillMatches(matches, {"10001", "30001", "30002"});
    EXPECT_EQ(script.ChoosePartnerFromList(matches), 2);
    EXPECT_EQ(script.ChooseCode(QStringLiteral("计量单位"), QString(), QStringLiteral("BM_JLDW")), unit);
    EXPECT_EQ(script.ChooseEmployee(QStringLiteral("经手人"), QStringLiteral("张"), QStringLiteral("01")), employee);
    EXPECT_EQ(script.ChooseWarehouse(), warehouse);
    EXPECT_EQ(script.ChooseAuxItem(QStringLiteral("BM"), QStringLiteral("02")), item);

    // Listed in the order of the calls above, which is the order in which requests are recorded.
    const PickerKind kinds[] = {PickerKind::PartnerFromList, PickerKind::Code, PickerKind::Employee,
                                PickerKind::Warehouse, PickerKind::AuxItem};
    // Must hold before the loop, which indexes five requests.
    ASSERT_EQ(script.requests().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(script.requests().at(i).kind, kinds[i]) << i;
    EXPECT_EQ(script.requests().at(0).arguments, (QStringList{"10001", "30001", "30002"}));
}

// Covers the pickers that take option structures or return several codes. The product answer is
// deliberately not in ascending order, which shows that the script hands it back as given.
TEST(ScriptedPickers, ProductStockDocumentAndAccountRequestsAreAnsweredFromTheScript)
{
    ScriptedPickers script;
    foundation::ProductPickerOptions products;
    products.supplier = QStringLiteral("10001");
    foundation::StockPickerOptions stock;
    stock.warehouse = QStringLiteral("01");
    stock.priceColumn = QStringLiteral("LSJ");
    stock.kind = QStringLiteral("XSD");
    stock.singleChoice = true;
    const foundation::ChosenAccount cash{QStringLiteral("1001"), QStringLiteral("现金"), QString()};
    script.expectProducts(products, QStringList{QStringLiteral("0102"), QStringLiteral("0101")});
    script.expectProductFromList({"0101", "0102"}, QStringLiteral("LSJ"), 1);
    script.expectStockProducts(stock, QStringList{QStringLiteral("0101")});
    // The expectation names the mode, the table and the partner. The data set and the title that
    // the call also passes are not part of it.
    script.expectSourceDocument(foundation::SourcePickerMode::NumberOnly, QStringLiteral("RKD_ZB"),
                                QStringLiteral("10001"), QStringLiteral("2612170000101"));
    script.expectAccountByClass(QStringLiteral("1"), QString(),
                                PickedCode{QStringLiteral("1002"), QStringLiteral("银行存款")});
    script.expectAccount(QStringLiteral("1"), cash);

    DataSet matches;
    fillMatches(matches, {"0101", "0102"});
    EXPECT_EQ(script.ChooseProducts(products), (QStringList{QStringLiteral("0102"), QStringLiteral("0101")}));
    EXPECT_EQ(script.ChooseProductFromList(matches, QStringLiteral("LSJ")), 1);
    EXPECT_EQ(script.ChooseStockProducts(stock), QStringList{QStringLiteral("0101")});
    EXPECT_EQ(script.ChooseSourceDocument(foundation::SourcePickerMode::NumberOnly, matches,
                                          QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"),
                                          QStringLiteral("10001")),
              QStringLiteral("2612170000101"));
    EXPECT_EQ(script.ChooseAccountByClass(QStringLiteral("1"), QString()),
              (PickedCode{QStringLiteral("1002"), QStringLiteral("银行存款")}));
    EXPECT_EQ(script.ChooseAccount(QStringLiteral("1")), cash);

    // Another supplier is another request.
    script.expectProducts(products, std::nullopt);
    // Differs from the expected options in the supplier alone, so the failure shows that the
    // option fields are compared.
    foundation::ProductPickerOptions other = products;
    other.supplier = QStringLiteral("10002");
    std::optional<QStringList> none;
    // The failure is caught by the macro, and the assignment inside it keeps the answer for the
    // check that follows.
    EXPECT_NONFATAL_FAILURE(none = script.ChooseProducts(other), "picker request does not match the script");
    EXPECT_FALSE(none);
}

// A request that fails must also return no choice, so the code under test cannot carry on with an
// answer meant for another request.
TEST(ScriptedPickers, UnexpectedOrDifferentRequestsFailAndChooseNothing)
{
    ScriptedPickers script;
    // Starts with a value, so the later comparison with nullopt proves that the call returned
    // nothing.
    std::optional<PickedCode> picked = PickedCode{};
    EXPECT_NONFATAL_FAILURE(picked = script.ChooseWarehouse(), "unexpected picker request: warehouse picker");
    EXPECT_EQ(picked, std::nullopt);

    script.expectPartner(QStringLiteral("KH"), PickedCode{QStringLiteral("20001"), QStringLiteral("王会员")});
    script.expectPartner(QStringLiteral("GHS"), PickedCode{QStringLiteral("10001"), QStringLiteral("华丰食品")});
    // The wrong kind text spends its entry, so the next request still meets its own.
    EXPECT_NONFATAL_FAILURE(picked = script.ChoosePartner(QStringLiteral("GHS")),
                            "made:     partner picker (GHS)\n  expected: partner picker (KH)");
    EXPECT_EQ(picked, std::nullopt);
    // The KH entry was spent by the mismatch above, so this identical request now meets the GHS
    // entry and succeeds.
    EXPECT_EQ(script.ChoosePartner(QStringLiteral("GHS")),
              (PickedCode{QStringLiteral("10001"), QStringLiteral("华丰食品")}));

    // Row 5 does not exist among two matches. The codes agree, so the refusal concerns the
    // scripted answer and not the request.
    script.expectPartnerFromList({"10001", "30001"}, 5);
    DataSet matches;
    fillMatches(matches, {"10001", "30001"});
    // Starts at 0, a valid row, for the same reason as picked above.
    std::optional<int> row = 0;
    EXPECT_NONFATAL_FAILURE(row = script.ChoosePartnerFromList(matches), "scripted row 5 is not a row of the 2");
    EXPECT_EQ(row, std::nullopt);
}

// The script is created inside the macro because the failure is reported when it is destroyed, and
// that has to happen while the macro is still collecting failures.
TEST(ScriptedPickers, AnEntryNeverUsedFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPickers script;
            script.expectAuxItem(QStringLiteral("DW"), QString(), std::nullopt);
        },
        "expected picker request never made: auxiliary item picker (DW, )");
}

// Runs with no script installed. The one exception to choosing nothing is a list with a single
// match, which is answered with its row 0; two matches are left undecided.
TEST(Pickers, WithoutAServiceEveryPickerChoosesNothing)
{
    EXPECT_EQ(pickers().ChoosePartner(QStringLiteral("KH")), std::nullopt);
    DataSet one;
    fillMatches(one, {"30001"});
    EXPECT_EQ(pickers().ChoosePartnerFromList(one), 0);
    DataSet two;
    fillMatches(two, {"30001", "30002"});
    EXPECT_EQ(pickers().ChoosePartnerFromList(two), std::nullopt);
    EXPECT_EQ(pickers().ChooseWarehouse(), std::nullopt);
}

} // namespace
