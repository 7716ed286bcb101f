/*
 * Answers picker calls from a queue instead of opening dialogs. The expect methods append entries
 * to m_script, each holding a request kind, its arguments flattened to strings and the answer; the
 * Choose methods and InputMemberCard build a record of the same shape from the real call and pass
 * it to take, which compares it with the front entry only. Expectations must therefore be queued
 * in the order in which the code under test will ask. Both halves have to list arguments in the
 * same order, or equal requests would not match. ScopedPickers makes such an object the current
 * service and later puts the earlier one back.
 */
#include "tests/support/scripted_pickers.h"

#include "foundation/db/data_set.h"
#include "tests/support/row_texts.h"

#include <gtest/gtest.h>

using foundation::PickedCode;

namespace testing_support {

namespace {

// Supplies the label for failure messages only; matching uses the enum value. AccountByClass and
// Account share a label, so in the output they differ just by their arguments, two for the first
// and one for the second.
const char* kindName(PickerKind kind)
{
    switch (kind) {
    case PickerKind::Partner:
        return "partner picker";
    case PickerKind::PartnerFromList:
        return "partner list";
    case PickerKind::Code:
        return "code picker";
    case PickerKind::Employee:
        return "employee picker";
    case PickerKind::Warehouse:
        return "warehouse picker";
    case PickerKind::AuxItem:
        return "auxiliary item picker";
    case PickerKind::Products:
        return "product picker";
    case PickerKind::ProductFromList:
        return "product list";
    case PickerKind::StockProducts:
        return "stock picker";
    case PickerKind::SourceDocument:
        return "document picker";
    case PickerKind::AccountByClass:
    case PickerKind::Account:
        return "account picker";
    case PickerKind::MemberCard:
        return "member card dialog";
    }
    // With no default label in the switch, compilers can warn about an enumerator that was
    // forgotten; a value outside the enum falls through to here.
    return "picker";
}

// Used by both expectProducts and ChooseProducts, so the two sides cannot drift apart when the
// list changes. An option that is not listed here never causes a mismatch.
QStringList productArguments(const foundation::ProductPickerOptions& options)
{
    return {options.supplier, options.addMode ? QStringLiteral("add") : QStringLiteral("list"),
            options.singleChoice ? QStringLiteral("single") : QStringLiteral("multiple")};
}

// The counterpart for the stock picker, with four strings: warehouse, price column, kind, then
// "single" or "multiple". Only these take part in the comparison.
QStringList stockArguments(const foundation::StockPickerOptions& options)
{
    return {options.warehouse, options.priceColumn, options.kind,
            options.singleChoice ? QStringLiteral("single") : QStringLiteral("multiple")};
}

// Identifies a set of matches by its BM column alone, so differences in other columns go unnoticed
// by the script.
QStringList codesOf(const foundation::DataSet& matches)
{
    return columnTexts(matches, QStringLiteral("BM"));
}

// Joins the arguments with commas, so a code request with caption A, filter B and table C reads
// "code picker (A, B, C)".
std::string describe(const PickerRecord& request)
{
    return std::string(kindName(request.kind)) + " (" + request.arguments.join(QStringLiteral(", ")).toStdString() +
           ")";
}

} // namespace

// Reports leftovers even when the test never calls verifyAllUsed itself.
ScriptedPickers::~ScriptedPickers()
{
    verifyAllUsed();
}

void ScriptedPickers::expectPartner(const QString& kind, std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::Partner, {kind}}, std::move(answer), std::nullopt});
}

// The answer goes into the row slot, not the picked one. Its range is checked only when the
// request arrives, since the data set is not known before.
void ScriptedPickers::expectPartnerFromList(const QStringList& codes, std::optional<int> answer)
{
    m_script.push_back({{PickerKind::PartnerFromList, codes}, std::nullopt, answer});
}

void ScriptedPickers::expectCode(const QString& caption, const QString& filter, const QString& table,
                                 std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::Code, {caption, filter, table}}, std::move(answer), std::nullopt});
}

void ScriptedPickers::expectEmployee(const QString& caption, const QString& filter, const QString& warehouse,
                                     std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::Employee, {caption, filter, warehouse}}, std::move(answer), std::nullopt});
}

// There are no arguments to compare, so this entry matches on its kind alone.
void ScriptedPickers::expectWarehouse(std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::Warehouse, {}}, std::move(answer), std::nullopt});
}

void ScriptedPickers::expectAuxItem(const QString& kind, const QString& preset, std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::AuxItem, {kind, preset}}, std::move(answer), std::nullopt});
}

void ScriptedPickers::verifyAllUsed()
{
    for (const Expected& entry : m_script)
        ADD_FAILURE() << "expected picker request never made: " << describe(entry.request);
    // Emptying the script keeps the destructor, which runs this method again, from reporting the
    // same entries twice.
    m_script.clear();
}

std::optional<ScriptedPickers::Expected> ScriptedPickers::take(const PickerRecord& made)
{
    // Recording comes before the checks, so that the early returns below cannot lose a request.
    m_requests.append(made);
    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected picker request: " << describe(made);
        return std::nullopt;
    }
    const Expected& next = m_script.front();
    if (next.request.kind == made.kind && next.request.arguments == made.arguments) {
        // The copy has to be made before pop_front, which destroys the element that next refers
        // to.
        Expected entry = next;
        m_script.pop_front();
        return entry;
    }
    // The message is built while next still refers to a live entry; the removal below must stay
    // after it.
    ADD_FAILURE() << "picker request does not match the script\n  made:     " << describe(made)
                  << "\n  expected: " << describe(next.request);
    // If the script holds Code then Warehouse, a Code request with a wrong filter fails once and
    // Warehouse can still match. Keeping the entry would make that later request fail as well.
    if (next.request.kind == made.kind)
        m_script.pop_front();
    return std::nullopt;
}

// A scripted nullopt and a failed match both reach the caller as nullopt; only the recorded test
// failure tells them apart. The other Choose methods follow the same pattern.
std::optional<PickedCode> ScriptedPickers::ChoosePartner(const QString& kind)
{
    const std::optional<Expected> entry = take({PickerKind::Partner, {kind}});
    return entry ? entry->picked : std::nullopt;
}

// Turns an entry into a row index for the two quick lists. A missing entry was already reported by
// take, and an entry without a row is a scripted nullopt, so neither adds a failure here.
std::optional<int> ScriptedPickers::scriptedRow(const std::optional<Expected>& entry,
                                                const foundation::DataSet& matches)
{
    if (!entry || !entry->row)
        return std::nullopt;
    // Rows count from zero: with 3 matches, 0 to 2 pass, while -1 and 3 fail the test and give
    // nullopt. The entry is already spent by then.
    if (*entry->row < 0 || *entry->row >= matches.rowCount()) {
        ADD_FAILURE() << "scripted row " << *entry->row << " is not a row of the " << matches.rowCount() << " matches";
        return std::nullopt;
    }
    return entry->row;
}

std::optional<int> ScriptedPickers::ChoosePartnerFromList(foundation::DataSet& matches)
{
    return scriptedRow(take({PickerKind::PartnerFromList, codesOf(matches)}), matches);
}

std::optional<PickedCode> ScriptedPickers::ChooseCode(const QString& caption, const QString& filter,
                                                      const QString& table)
{
    const std::optional<Expected> entry = take({PickerKind::Code, {caption, filter, table}});
    return entry ? entry->picked : std::nullopt;
}

std::optional<PickedCode> ScriptedPickers::ChooseEmployee(const QString& caption, const QString& filter,
                                                          const QString& warehouse)
{
    const std::optional<Expected> entry = take({PickerKind::Employee, {caption, filter, warehouse}});
    return entry ? entry->picked : std::nullopt;
}

std::optional<PickedCode> ScriptedPickers::ChooseWarehouse()
{
    const std::optional<Expected> entry = take({PickerKind::Warehouse, {}});
    return entry ? entry->picked : std::nullopt;
}

std::optional<PickedCode> ScriptedPickers::ChooseAuxItem(const QString& kind, const QString& preset)
{
    const std::optional<Expected> entry = take({PickerKind::AuxItem, {kind, preset}});
    return entry ? entry->picked : std::nullopt;
}

void ScriptedPickers::expectProducts(const foundation::ProductPickerOptions& options, std::optional<QStringList> answer)
{
    // The constructor of Expected covers only a picked code and a row; other kinds of answer start
    // empty and are assigned to their own member afterwards.
    Expected entry{{PickerKind::Products, productArguments(options)}, std::nullopt, std::nullopt};
    entry.codes = std::move(answer);
    m_script.push_back(std::move(entry));
}

// The price columns follow the codes as one last argument: codes A and B with "P" become {A, B,
// P}. ChooseProductFromList has to append them in the same place.
void ScriptedPickers::expectProductFromList(const QStringList& codes, const QString& priceColumns,
                                            std::optional<int> answer)
{
    m_script.push_back({{PickerKind::ProductFromList, codes + QStringList{priceColumns}}, std::nullopt, answer});
}

void ScriptedPickers::expectStockProducts(const foundation::StockPickerOptions& options,
                                          std::optional<QStringList> answer)
{
    Expected entry{{PickerKind::StockProducts, stockArguments(options)}, std::nullopt, std::nullopt};
    entry.codes = std::move(answer);
    m_script.push_back(std::move(entry));
}

void ScriptedPickers::expectSourceDocument(foundation::SourcePickerMode mode, const QString& table,
                                           const QString& partnerCode, std::optional<QString> answer)
{
    // Arguments are compared as strings, so the mode is stored as the decimal text of its enum
    // value, and failure messages show that number.
    Expected entry{{PickerKind::SourceDocument, {QString::number(static_cast<int>(mode)), table, partnerCode}},
                   std::nullopt,
                   std::nullopt};
    entry.number = std::move(answer);
    m_script.push_back(std::move(entry));
}

void ScriptedPickers::expectAccountByClass(const QString& classDigit, const QString& name,
                                           std::optional<PickedCode> answer)
{
    m_script.push_back({{PickerKind::AccountByClass, {classDigit, name}}, std::move(answer), std::nullopt});
}

void ScriptedPickers::expectAccount(const QString& classDigit, std::optional<foundation::ChosenAccount> answer)
{
    Expected entry{{PickerKind::Account, {classDigit}}, std::nullopt, std::nullopt};
    entry.account = std::move(answer);
    m_script.push_back(std::move(entry));
}

std::optional<QStringList> ScriptedPickers::ChooseProducts(const foundation::ProductPickerOptions& options)
{
    const std::optional<Expected> entry = take({PickerKind::Products, productArguments(options)});
    return entry ? entry->codes : std::nullopt;
}

std::optional<int> ScriptedPickers::ChooseProductFromList(foundation::DataSet& matches, const QString& priceColumns)
{
    return scriptedRow(take({PickerKind::ProductFromList, codesOf(matches) + QStringList{priceColumns}}), matches);
}

std::optional<QStringList> ScriptedPickers::ChooseStockProducts(const foundation::StockPickerOptions& options)
{
    const std::optional<Expected> entry = take({PickerKind::StockProducts, stockArguments(options)});
    return entry ? entry->codes : std::nullopt;
}

// The documents and the second string are unnamed because they are neither recorded nor compared;
// a test that cares about them must check them another way.
std::optional<QString> ScriptedPickers::ChooseSourceDocument(foundation::SourcePickerMode mode, foundation::DataSet&,
                                                             const QString&, const QString& table,
                                                             const QString& partnerCode)
{
    const std::optional<Expected> entry =
        take({PickerKind::SourceDocument, {QString::number(static_cast<int>(mode)), table, partnerCode}});
    return entry ? entry->number : std::nullopt;
}

std::optional<PickedCode> ScriptedPickers::ChooseAccountByClass(const QString& classDigit, const QString& name)
{
    const std::optional<Expected> entry = take({PickerKind::AccountByClass, {classDigit, name}});
    return entry ? entry->picked : std::nullopt;
}

std::optional<foundation::ChosenAccount> ScriptedPickers::ChooseAccount(const QString& classDigit)
{
    const std::optional<Expected> entry = take({PickerKind::Account, {classDigit}});
    return entry ? entry->account : std::nullopt;
}

// Like the warehouse request, this one carries no arguments, so it can fail only through its
// position in the script.
void ScriptedPickers::expectMemberCard(std::optional<foundation::MemberCardChoice> answer)
{
    Expected entry{{PickerKind::MemberCard, {}}, std::nullopt, std::nullopt};
    entry.card = std::move(answer);
    m_script.push_back(std::move(entry));
}

std::optional<foundation::MemberCardChoice> ScriptedPickers::InputMemberCard()
{
    const std::optional<Expected> entry = take({PickerKind::MemberCard, {}});
    return entry ? entry->card : std::nullopt;
}

// The current service is remembered before it is replaced. Only addresses are kept, so the new
// service must outlive this object.
ScopedPickers::ScopedPickers(foundation::Pickers& service) : m_previous(&foundation::pickers())
{
    foundation::setPickers(&service);
}

// Nested objects must end in reverse order of creation, or an older service would be put back too
// early.
ScopedPickers::~ScopedPickers()
{
    foundation::setPickers(m_previous);
}

} // namespace testing_support
