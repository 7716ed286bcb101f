#include "foundation/pickers/pickers.h"

#include "foundation/db/data_set.h"
#include "foundation/pickers/account_picker.h"

#include <QtGlobal>

#include <atomic>

namespace foundation {

namespace {

// Stands in while no picker service is installed, which is a bug: every request is logged and
// answered as a closed picker would answer it, so the work goes on without a window.
class NullPickers final : public Pickers
{
public:
    std::optional<PickedCode> ChoosePartner(const QString& kind) override
    {
        // The pointer from `qUtf8Printable` is valid only until the end of this statement, so it
        // must not be kept in a variable.
        qWarning("no picker service installed; partner picker (%s) cancelled", qUtf8Printable(kind));
        return std::nullopt;
    }

    std::optional<int> ChoosePartnerFromList(DataSet& matches) override
    {
        // Fewer than two matches need no window, so they are answered without a log entry: one
        // match gives row 0, none gives no choice.
        if (matches.rowCount() < 2)
            return matches.rowCount() == 1 ? std::optional<int>(0) : std::nullopt;
        qWarning("no picker service installed; partner list of %d rows cancelled", matches.rowCount());
        return std::nullopt;
    }

    std::optional<PickedCode> ChooseCode(const QString& caption, const QString&, const QString& table) override
    {
        qWarning("no picker service installed; code picker [%s] of %s cancelled", qUtf8Printable(caption),
                 qUtf8Printable(table));
        return std::nullopt;
    }

    std::optional<PickedCode> ChooseEmployee(const QString& caption, const QString&, const QString&) override
    {
        qWarning("no picker service installed; employee picker [%s] cancelled", qUtf8Printable(caption));
        return std::nullopt;
    }

    std::optional<PickedCode> ChooseWarehouse() override
    {
        qWarning("no picker service installed; warehouse picker cancelled");
        return std::nullopt;
    }

    std::optional<PickedCode> ChooseAuxItem(const QString& kind, const QString&) override
    {
        qWarning("no picker service installed; auxiliary item picker (%s) cancelled", qUtf8Printable(kind));
        return std::nullopt;
    }
    std::optional<QStringList> ChooseProducts(const ProductPickerOptions&) override
    {
        qWarning("no picker service installed; product picker cancelled");
        // No value stands for a cancelled picker, which a caller can tell apart from an empty list
        // of products.
        return std::nullopt;
    }
    std::optional<int> ChooseProductFromList(DataSet& matches, const QString&) override
    {
        // Same short cut as in `ChoosePartnerFromList`; from two rows on, the request is logged
        // and cancelled.
        if (matches.rowCount() < 2)
            return matches.rowCount() == 1 ? std::optional<int>(0) : std::nullopt;
        qWarning("no picker service installed; product list of %d rows cancelled", matches.rowCount());
        return std::nullopt;
    }
    std::optional<QStringList> ChooseStockProducts(const StockPickerOptions&) override
    {
        qWarning("no picker service installed; stock picker cancelled");
        return std::nullopt;
    }
    std::optional<QString> ChooseSourceDocument(SourcePickerMode, DataSet&, const QString& typeName, const QString&,
                                                const QString&) override
    {
        qWarning("no picker service installed; document picker [%s] cancelled", qUtf8Printable(typeName));
        return std::nullopt;
    }
    std::optional<PickedCode> ChooseAccountByClass(const QString& classDigit, const QString&) override
    {
        qWarning("no picker service installed; account picker (%s) cancelled", qUtf8Printable(classDigit));
        return std::nullopt;
    }
    std::optional<ChosenAccount> ChooseAccount(const QString& classDigit) override
    {
        qWarning("no picker service installed; account picker (%s) cancelled", qUtf8Printable(classDigit));
        return std::nullopt;
    }
    std::optional<MemberCardChoice> InputMemberCard() override
    {
        qWarning("no picker service installed; member card dialog cancelled");
        return std::nullopt;
    }
};

NullPickers& nullPickers()
{
    // Built on first use, which C++ makes safe across threads and independent of the order in
    // which globals are initialised.
    static NullPickers instance;
    return instance;
}

// Null means that no service is installed. The pointer does not own the service.
std::atomic<Pickers*> installed{nullptr};

} // namespace

Pickers& pickers()
{
    // Read once into a local: a second read could find null if the service were removed between
    // the test and the use.
    Pickers* current = installed.load();
    return current ? *current : nullPickers();
}

void setPickers(Pickers* service)
{
    installed.store(service);
}

} // namespace foundation
