#pragma once
// What the data module knows about the logged-in operator and the current account set. The log-in
// fills the identity, `LoadSystemOptions` the options; every window reads it.

#include "foundation/core/clock.h"
#include "foundation/db/dialect.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace foundation {

struct OperatorContext
{
    // The account set.
    QString accountSetName;
    int accountSetKind = 0; ///< `ZTType`: 0 head office, 1 branch store
    DbKind databaseType = DbKind::SQLite;
    QString databaseName;   ///< PostgreSQL database name, or the full path of the SQLite file
    QString accountSetPart; ///< middle part of document numbers: list position + database type digit

    // The operator.
    QString loginName;
    QString typedPassword; ///< memory only: pre-fills the account-set switch
    QString operatorCode;
    QString operatorName;
    QString menuRights;     ///< `QX_CD`
    QString documentRights; ///< `QX_DJ`
    QString warehouseScope; ///< `QX_CK`
    QString otherRights;    ///< `QX_QT`
    QString defaultWarehouse;

    // This computer.
    QString computerName;
    QString computerAddress = QStringLiteral("0.0.0.0");
    QDate workingDate;
    /// The working date, or the clock's date while none is set: the day the rules date things by.
    QDate workingDateOrToday() const { return workingDate.isValid() ? workingDate : clock().now().date(); }

    // Section `Public` of the settings file.
    QString imeName;
    QString defaultSettlement;
    int pictureStorage = 0;
    QString drawerOutput;
    QString drawerBaudRate = QStringLiteral("9600");
    QString drawerCommand;
    QString displayModel;
    QString displayPort;
    QString cardModel;
    QString cardPort;
    int amountDecimals = 2;
    QString separatorL = QStringLiteral("[");
    QString separatorR = QStringLiteral("]");
    bool beepBeforePickLists = false;

    // The settings row `GG_XTBL` and the other account-set tables.
    QString companyName;
    QString companyShortName;
    QString companyAddress;
    QString companyPhone;
    QString defaultSupplier;
    QString defaultCustomer;
    bool allowNegativeStock = false;
    bool limitToLastSupplier = false;
    bool confirmBelowCost = false;
    bool derivePricesOnReceipt = false;
    bool transfersNeedConfirmation = false;
    QString purchasePriceColumn = QStringLiteral("DJ");
    QString salesPriceColumn = QStringLiteral("DJ");
    double defaultTaxRate = 0;
    double amountPerPoint = 1.0;
    double storeDiscount = 100;
    bool forcePage = false;
    std::array<int, 9> pageSizes{}; ///< `PageSize1` … `PageSize9`
    bool accountSetEnabled = false;
    int accountingYear = 0;
    int enablingMonth = 0;
    int currentMonth = 0;
    std::array<QString, 4> attributeCaptions; ///< `SX01` … `SX04` of `GG_SX`
    int quantityDecimals = 0;
    int priceDecimals = 0;
    int pointsDecimals = 0;
    bool costHidden = true;

    /// The administrator logs in as "admin" in any letter case and holds every right.
    bool isAdministrator() const { return loginName.toLower() == u"admin"; }
};

} // namespace foundation
