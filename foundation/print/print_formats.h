#pragma once
// Print formats of the document kinds (`GG_PZ`) and reports (`GG_BB`): which format file a print
// uses, where the files lie under the program folder, the engine a file's extension selects, and
// the headless models of the print-format dialog and of the two global-format windows.
//
// A format is global (stored in the row's `FileData`, cached on each computer under
// <F>/全局打印格式/) or per computer (chosen in PrintFormat.ini). The administrator always uses the
// global formats; each operator's mode is `PrintFormatDJ` / `PrintFormatBB` of `BM_YG`.

#include "foundation/db/data_set.h"
#include "foundation/db/result.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace foundation {

/// Documents ("DJ": `GG_PZ`, folder PrintFormatDJ) or reports ("BB": `GG_BB`, folder PrintFormatBB).
enum class FormatKind { Document, Report };

/// What prints a format file: our report engine (".frf", ".rmf") or the receipt format (anything else).
enum class FormatEngine { Report, Receipt };

/// The engine of a format file by its extension, letter case ignored.
FormatEngine formatEngine(const QString& path);

/// The result of a resolution. Document windows take lines per page and copies from here.
struct ResolvedFormat
{
    QString path; ///< the existing format file; empty when there is none
    bool preview = false;
    int allRows = 0;   ///< documents only
    int allCopies = 0; ///< documents only
    FormatEngine engine() const { return formatEngine(path); }
};

/// The format file of a document type ("RKD", "XSD", …). Database errors (DbError) reach the caller,
/// and so does the refusal of copies or lines per page past `maxPrintCopies` or `maxRowsPerPage`.
ResolvedFormat LoadDocumentFormat(const QString& code);
/// `LoadDocumentFormat` as a document's print asks it: a database failure is warned of (caption
/// "提示：") and gives the failure.
Result<ResolvedFormat> documentFormatToPrint(const QString& code);
/// The format file of a report ("CG001", …); the caller hands `path` to the report engine.
ResolvedFormat LoadReportFormat(const QString& code);

/// The operator's mode of the kind: "2" for the administrator, else the `BM_YG` column as stored
/// ("1" per computer, "2" global, anything else no format). Throws DbError.
QString printFormatMode(FormatKind kind);
/// The check of the "格式" command: an operator in global mode gets the refusal message and false,
/// as after a database failure's warning.
bool printFormatSetupAllowed(FormatKind kind);

// Folders and file names. Names taken from data (FullName, Attribute, FileName) never reach outside
// their folder; an absolute file name someone chose is used as chosen.

/// <program folder>/PrintFormatDJ or /PrintFormatBB.
QString printFormatFolder(FormatKind kind);
/// <F>/自定义打印格式/<FullName>/, the formats an installation designs; nullopt when the name would leave it.
std::optional<QString> customFormatFolder(FormatKind kind, const QString& fullName);
/// <F>/<FullName>/, the formats delivered with the system; nullopt when the name would leave it.
std::optional<QString> deliveredFormatFolder(FormatKind kind, const QString& fullName);
/// <F>/全局打印格式/, the cache of the global formats.
QString globalFormatCacheFolder(FormatKind kind);
/// The cached global format: FullName + "打印格式" + Attribute + the extension of the row's file name
/// for documents, FullName + "打印格式.frf" for reports. Nullopt when that would leave the cache folder.
std::optional<QString> cachedFormatPath(FormatKind kind, const QString& fullName, const QString& attribute,
                                        const QString& rowFileName);
/// A chosen file as a print finds it: an absolute path as it is; any other name in the custom folder
/// when it exists there, else in the delivered folder. Empty for an empty or refused name.
QString resolveFormatFile(FormatKind kind, const QString& fullName, const QString& fileName);
/// A chosen file as design and save take it: an absolute path as it is, any other name in the custom
/// folder. Empty for an empty or refused name.
QString customFormatFile(FormatKind kind, const QString& fullName, const QString& fileName);
/// A file the chooser gave as the row or the dialog stores it: a file of the kind's custom folder by its
/// bare name (found there again wherever the program folder lies), any other file by its path.
QString chosenFormatName(FormatKind kind, const QString& fullName, const QString& chosen);
/// Writes the cached copy from `fileData` when it is missing, or older than `addDate` (two-second
/// resolution of the stored times); without data the copy stays as it is. False when writing failed.
bool refreshCachedFormat(const QString& path, const QVariant& fileData, const QDateTime& addDate);

/// The file chooser's filter (documents also offer receipt formats) and title.
QString formatFileFilter(FormatKind kind);
QString formatFileTitle(const QString& fullName);

/// What the "设计" command opens, and where the designer saves: a design never writes over a delivered
/// format, it goes to the kind's custom folder, where the format windows then find and store it.
struct FormatDesign
{
    QString openPath; ///< the file the designer loads; empty: the designer starts a new format
    QString savePath; ///< where the designer's save writes
    QString fileName; ///< the name the row or the dialog holds for the design afterwards
    FormatEngine engine = FormatEngine::Report;
    FormatKind kind = FormatKind::Document;
    QString code;     ///< the document type or report code
    QString fullName; ///< the kind's name, the title of its documents
};

/// The design of a chosen file. An empty name gives nullopt. A file of the custom folder (or an own
/// file elsewhere) opens and saves in place; a delivered format opens and saves as the custom file of
/// that name. A missing file starts a new format under its name, from the delivered format of its
/// engine when the user takes the offer of one. A name that would leave its folder gives nullopt after
/// the missing-file message. Reports always design in our report engine.
std::optional<FormatDesign> formatToDesign(FormatKind kind, const QString& code, const QString& fullName,
                                           const QString& fileName);

/// Values of the print-format dialog.
struct PrintFormatValues
{
    QString fileName;
    bool preview = false;
    int allRows = 0;
    int allCopies = 1;
};

/// The model of `TFormPrintFormat_ALL`: the print-format dialog of one document kind or report.
/// Operators edit their computer's PrintFormat.ini; the administrator edits the global row.
class PrintFormatSetup
{
public:
    PrintFormatSetup(FormatKind kind, QString code);

    /// Reads the row and the values shown. False after a database failure's warning.
    bool load();

    FormatKind kind() const { return m_kind; }
    const QString& code() const { return m_code; }
    const QString& fullName() const { return m_fullName; }
    /// "<<" + FullName + ">>打印格式设置" + the mode (" ( 自定义打印格式 )" or " ( 全局打印格式 )").
    QString caption() const;
    /// The custom folder with a trailing "/"; empty when FullName would leave it.
    const QString& rootPath() const { return m_rootPath; }
    /// Whether lines per page and copies are offered.
    bool offersRows() const { return m_offersRows; }
    bool offersCopies() const { return m_offersCopies; }

    PrintFormatValues values;

    /// "浏览[&B]": the file chooser in the root path; the chosen path goes into `values`.
    void browse();
    /// "设计[&D]": the design to open, or nullopt (see formatToDesign).
    std::optional<FormatDesign> fileToDesign() const
    {
        return formatToDesign(m_kind, m_code, m_fullName, values.fileName);
    }
    /// Closing the dialog saves the values. A database failure is shown and gives false.
    bool save();

private:
    void read();
    void saveRow();
    void saveIni() const;

    FormatKind m_kind;
    QString m_code;
    QString m_fullName;
    QString m_rootPath;
    bool m_administrator = false;
    bool m_offersRows = false;
    bool m_offersCopies = false;
};

/// Tells the open windows of the global formats that the print-format dialog stored a row, so that
/// they show what it set.
class PrintFormatEvents : public QObject
{
    Q_OBJECT
signals:
    void rowStored(foundation::FormatKind kind, const QString& code);
};
PrintFormatEvents& printFormatEvents();

/// The grid of the global formats: the listed columns of the rows, the name and date read-only, the
/// preview flag as a check box.
class PrintFormatTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PrintFormatTableModel(FormatKind kind, DataSet* rows, QObject* parent = nullptr);

    /// The field shown in a column ("DisplayName" is FullName + Attribute, shown only).
    QString field(int column) const;
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool holds(const QModelIndex& index) const;

    struct Column
    {
        QString field;
        QString caption;
        bool readOnly = false;
    };
    QPointer<DataSet> m_rows;
    QList<Column> m_columns;
};

/// The model of `TFormPrintFormat_DJ` and `TFormPrintFormat_BB`: every row's global format, stored
/// with the server time so that each computer's cache renews itself.
class GlobalPrintFormats
{
public:
    explicit GlobalPrintFormats(FormatKind kind);

    /// Loads the rows. False after a database failure's warning.
    bool load();

    FormatKind kind() const { return m_kind; }
    /// "单据打印格式设置 ( 全局打印格式 )" or "业务报表打印格式设置 ( 全局打印格式 )".
    QString caption() const;
    DataSet& rows() { return m_rows; }
    PrintFormatTableModel& model() { return *m_model; }

    /// The file column's button: the chosen path goes into the row's `FileName`.
    void browseFile(int row);
    /// "设计[&D]" or a double click on a row.
    std::optional<FormatDesign> fileToDesign(int row) const;
    /// After a design: the row holds the design's name (a delivered format designed is the custom file).
    void takeDesign(int row, const FormatDesign& design);
    /// "保存[&S]": stores every existing file with the server time and writes all rows in one
    /// transaction; shows the success or failure message.
    bool save();
    bool hasUnsavedEdits() const { return m_rows.hasPendingChanges(); }
    /// Whether the window may close: asks first when edits are unsaved.
    bool mayClose() const;

private:
    QString fullName(int row) const;

    FormatKind m_kind;
    DataSet m_rows;
    std::unique_ptr<PrintFormatTableModel> m_model;
};

} // namespace foundation
