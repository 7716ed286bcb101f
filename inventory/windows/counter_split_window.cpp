/*
 * Runs the counter split as a modal dialog and hands its two product codes back to the caller. The
 * service registered at the end builds the dialog on the stack for one sale line, runs it and
 * reads the results from the model. The dialog only frames the panel, and panel and dialog share
 * one model: showing the dialog starts the proposal, the model's close request accepts it, and
 * each other way out goes through `reject`.
 */
#include "inventory/windows/counter_split_window.h"

#include "foundation/session/window_registry.h"
#include "foundation/windows/hot_key_window.h"
#include "purchasing_sales/windows/counter_split_hook.h"

#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {

CounterSplitPanel::CounterSplitPanel(CounterSplitModel* model, QWidget* parent)
    : SplitWindow(model, true, parent), m_counter(model)
{
    setObjectName(QStringLiteral("Panel_CLD_POS"));
    initialise();
}

void CounterSplitPanel::tbHotKeyClick()
{
    foundation::ShowHotKeyDefinition(QStringLiteral("CLD_POS"), model().hotKeys(), this);
}

void CounterSplitPanel::definitionClosed()
{
    // Back from the definition, the split is proposed again from the changed definition.
    m_counter->FormActivate();
}

TFormKC_CLD_POS::TFormKC_CLD_POS(const foundation::DataSet& saleLines, int saleLine,
                                 const foundation::DataSet& saleMaster, QWidget* parent)
    : QDialog(parent), m_panel(new CounterSplitPanel(new CounterSplitModel(saleLines, saleLine, saleMaster), this))
{
    setObjectName(QStringLiteral("FormKC_CLD_POS"));
    setWindowTitle(QStringLiteral("拆零单"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(960, 560);
    // Leaving the split leaves the dialog, with the split's question.
    disconnect(m_panel->tbExit, &QToolButton::clicked, m_panel, &documents::DocumentWindow::tbExitClick);
    connect(m_panel->tbExit, &QToolButton::clicked, this, &TFormKC_CLD_POS::reject);
    // The model's own request to close accepts the dialog directly, so it does not pass through
    // the question in `reject`.
    connect(&counter(), &CounterSplitModel::closeRequested, this, &QDialog::accept);
}

TFormKC_CLD_POS::~TFormKC_CLD_POS() = default;

void TFormKC_CLD_POS::FormActivate()
{
    counter().FormActivate();
}

void TFormKC_CLD_POS::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. It must not start a new proposal over the split in progress.
    QDialog::showEvent(event);
    // Shown once for its sale; coming back from the definition proposes the split again as well.
    if (!event->spontaneous())
        FormActivate();
}

void TFormKC_CLD_POS::reject()
{
    // `close` returns false when the panel refuses to close; the dialog then stays open with its
    // split unchanged.
    if (!m_panel->close())
        return;
    QDialog::reject();
}

void registerCounterSplit()
{
    foundation::windowRegistry().registerService(std::make_shared<purchasing_sales::CounterSplitDialog>(
        [](const foundation::DataSet& saleLines, int saleLine, const foundation::DataSet& saleMaster, QWidget* parent) {
            // The results are read while the form still lives, since they come from its model. The
            // return code of `exec` is not used.
            TFormKC_CLD_POS form(saleLines, saleLine, saleMaster, parent);
            form.exec();
            return purchasing_sales::CounterSplitResult{form.wholeProduct(), form.partProduct()};
        }));
}

} // namespace inventory
