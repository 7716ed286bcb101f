#pragma once
// The options of the account set and of this computer as the window `TFormZT_Option` edits them: the
// settings row `GG_XTBL` (company data, switches, default partners, pages, price rules), the decimals
// `GG_TB_XS`, the account roles `GG_KM`, the user-defined line fields `GG_ZD` with the columns they
// make, the attribute captions `GG_SX`, and the keys of the settings file. The main window reloads
// the options into the operator context after the window closes; only the cash-drawer test uses the
// context at once.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace foundation {
class Pickers;
class Prompter;
} // namespace foundation

namespace administration {

/// The settings-file keys of the window, sections `Public` and `POS`.
struct OptionsFileSettings
{
    int commissionMethod = 0;   ///< `TC`: 0 employee rates, 1 product rates
    int amountPrecision = 0;    ///< `JD`: 0 元, 1 角, 2 分
    int pictureStorage = 0;     ///< `FS`: 0 database, 1 files
    QString barcodeFile;        ///< `CodeBarStorage`
    QString inputMethod;        ///< `SRF`
    QString settlement;         ///< `JSFS`
    QString drawerPort;         ///< `QXFS`
    QString drawerBaudRate;     ///< `QXBTL`
    QString drawerCommand;      ///< `QXSTR`
    QString displayModel;       ///< `GXType`
    QString displayPort;        ///< `GXPort`
    QString cardModel;          ///< `CardType`
    QString cardPort;           ///< `CardPort`
    bool autoNumber = true;     ///< [POS] `DH`
    bool autoDrawer = false;    ///< [POS] `QX`
    bool autoPrint = false;     ///< [POS] `DY`
    bool accumulate = false;    ///< [POS] `LJ`
    bool clerkRequired = false; ///< [POS] `BX`
};

/// The default partner a field of the settings row holds.
enum class DefaultPartner { Supplier, Customer };

/// The tables whose lines carry the user-defined fields, in the order their columns are made.
const QStringList& userFieldTables();

class AccountSetOptions
{
public:
    AccountSetOptions(foundation::Prompter& prompter, foundation::Pickers& pickers);
    ~AccountSetOptions();

    /// `FormCreate`: opens the tables, reads the settings file and the operator context's device
    /// values, and looks up the names of the row's own default partners. False after the failure was
    /// shown.
    bool FormCreate();

    /// The single row of `GG_XTBL`, edited in memory until `save`.
    foundation::DataSet& settings() { return m_settings; }
    foundation::DataSet& decimals() { return m_decimals; }
    foundation::DataSet& fields() { return m_fields; }
    foundation::DataSet& attributes() { return m_attributes; }
    foundation::DataSet& roles() { return m_roles; }
    /// The enabled settlement methods, read only.
    foundation::DataSet& settlements() { return m_settlements; }
    /// The entered-price columns (`ZD`, `SM`) offered for `JJ_GZFS` and `SJ_GZFS`, read only.
    foundation::DataSet& priceRules() { return m_priceRules; }
    OptionsFileSettings file;

    /// Whether the account set is enabled: the accounts page is shown only then.
    bool enabled() const;
    /// The name shown beside a default partner's code.
    QString partnerName(DefaultPartner which) const;

    /// A code typed into a default partner's field: searched by code, and when `typed` also by the
    /// initials containing the text; no match shows "无符合条件的供货商！" / "无符合条件的客户！" (none
    /// for an empty text), several open the partner list. The field takes the code found, or none.
    void setDefaultPartner(DefaultPartner which, const QString& text, bool typed);
    /// The picker button of a default partner: the partner picker sets code and name on OK.
    void pickDefaultPartner(DefaultPartner which);
    /// The account picker of a role's code on its first class page; on OK the role takes the chosen
    /// title's own code.
    bool pickRoleAccount(int row);

    /// A decimals value typed for a row: a whole number from 0 to 4, or empty for none; anything
    /// else is refused with its message and not taken.
    bool setDecimals(int row, const QString& text);
    /// A user field's type: "字符型" empties the decimals, "数值型" sets width 12 and decimals 2.
    void setFieldType(int row, const QString& type);

    /// `BitBtn51Click`: makes the columns of the user fields as the grid shows them in the four
    /// tables, keeping what the columns held, and records them in the catalogue copy `GG_TB_MX`.
    /// Every name, type and size is checked before any table changes; a name must be a plain
    /// identifier and may not be one of the tables' own columns. All changes run in one
    /// transaction: a failure changes nothing and is shown. "重新生成字段成功！" on success.
    bool regenerateFields();

    /// `tbSaveClick`: writes the settings-file keys, then the five tables in one transaction;
    /// "保存成功！", or "保存失败！原因：" and the database's message (the keys stay written).
    bool save();

    /// "测试钱箱": the drawer settings into the operator context, then the drawer opens.
    void testCashDrawer();

private:
    /// Every user field's name, type and size; shows the first refusal.
    bool checkFields();
    void lookUpPartnerNames();

    foundation::Prompter& m_prompter;
    foundation::Pickers& m_pickers;
    std::unique_ptr<foundation::Catalogue> m_catalogue;
    foundation::DataSet m_settings;
    foundation::DataSet m_decimals;
    foundation::DataSet m_fields;
    foundation::DataSet m_attributes;
    foundation::DataSet m_roles;
    foundation::DataSet m_settlements;
    foundation::DataSet m_priceRules;
    QString m_supplierName;
    QString m_customerName;
};

} // namespace administration
