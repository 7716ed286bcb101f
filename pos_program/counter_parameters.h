#pragma once
// The counter parameters of one computer: the input method, the cash drawer, the customer display,
// the member-card reader and the default settlement method in section `Public` of Default.ini, and
// the five counter switches in section `POS`. The counter windows read them through
// `LoadSystemOptions` and the switches.

#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace foundation {
class Database;
struct OperatorContext;
} // namespace foundation

namespace pos_program {

struct CounterParameters
{
    QString inputMethod;              ///< `SRF`
    QString settlement;               ///< `JSFS`, a settlement method code
    QString drawerOutput;             ///< `QXFS`
    QString drawerCommand;            ///< `QXSTR`
    QString drawerBaudRate;           ///< `QXBTL`
    QString displayModel;             ///< `GXType`
    QString displayPort;              ///< `GXPort`
    QString cardModel;                ///< `CardType`
    QString cardPort;                 ///< `CardPort`
    bool autoNumber = true;           ///< `POS` `DH`
    bool autoDrawer = false;          ///< `POS` `QX`
    bool autoReceipt = false;         ///< `POS` `DY`
    bool addUpSameProduct = false;    ///< `POS` `LJ`
    bool salespersonRequired = false; ///< `POS` `BX`
};

/// The values the window opens with: the nine device and default values as the context holds them
/// (loaded by `LoadSystemOptions`), the switches read from section `POS` with their defaults.
CounterParameters loadCounterParameters(const foundation::OperatorContext& context);
/// Writes the nine `Public` keys and the five `POS` switches and saves Default.ini; false when the
/// file could not be written.
bool saveCounterParameters(const CounterParameters& parameters);

/// Puts drawer values into the context without saving them, for one test of the drawer; the next
/// `LoadSystemOptions` drops them again.
void useDrawerValues(foundation::OperatorContext& context, const QString& output, const QString& command,
                     const QString& baudRate);

/// The offered values of the boxes; every box also takes typed text.
const QStringList& drawerOutputs();
const QStringList& drawerBaudRates();
const QStringList& drawerCommandPresets();
const QStringList& displayModels();
const QStringList& displayPorts();
const QStringList& cardReaderModels();
const QStringList& cardReaderPorts();
/// The input-method box: this desktop gives the program no list of input methods and no window
/// applies one, so it offers the stored value and an empty entry.
QStringList inputMethodChoices(const QString& stored);

struct SettlementMethod
{
    QString code;
    QString name;
};
/// The enabled settlement methods (`QY_FLAG` 'T') in code order.
foundation::Result<QList<SettlementMethod>> enabledSettlementMethods(foundation::Database& db);

} // namespace pos_program
