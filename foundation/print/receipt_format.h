#pragma once
// The receipt format (".qtf"): a settings-style file with the output and three areas of template lines
// whose tokens are replaced by a document's values. The receipt goes to the printer as GBK text framed by
// a few control bytes, so no printer driver is needed.

#include "foundation/db/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace foundation {

class DataSet;
class IniFile;

/// The `XPPort` value that sends the receipt to a printer of the print system instead of a port.
inline const QString kReceiptDriverPort = QStringLiteral("驱动");

/// The contents of a receipt-format file.
struct ReceiptFormat
{
    QString port = QStringLiteral("LPT1"); ///< `XPPort`: "LPT1" … "LPT3" or "驱动"
    QString printer;                       ///< `XPPrinter`: empty for the default printer
    int blankBefore = 0;                   ///< `KH_BT`: extra blank lines before the receipt
    int blankAfter = 0;                    ///< `KH_BW`: extra blank lines after it
    bool autoCut = false;                  ///< `QZ_Auto`: cut at the end
    QStringList title;                     ///< section `Title`, keys T0 …
    QStringList data;                      ///< section `Data`, keys D0 …, once per document line
    QStringList footer;                    ///< section `Footer`, keys F0 …

    /// Reads the file's sections; absent keys take the defaults above, an unreadable number counts as 0.
    static ReceiptFormat read(const IniFile& file);
    /// Erases and writes the sections `Public`, `Title`, `Data` and `Footer` (the file is not saved).
    /// `XPPrinter` is written only when it is set, since no window offers it.
    void write(IniFile& file) const;
};

/// The text as the printer receives it: GBK, a character that GBK lacks becoming "?".
QByteArray toGbk(const QString& text);
/// The printed width of a text: its GBK bytes (a Chinese character counts two).
int gbkWidth(const QString& text);

/// Pads the text with blanks to `width` GBK bytes: mode "L" keeps its start (blanks appended), any other
/// mode its end (blanks put in front). A longer text is cut to `width` at a character boundary and padded,
/// so no character is ever split. A width of 0 or less leaves the text as it is.
QString PadText(const QString& text, int width, const QString& mode);

/// One printed line: the template line with every token ("[name]" or "[name,width]", in the brackets of
/// the settings) replaced by its value for the document master (row 0 of `master`) and line `lineRow` of
/// `lines`; either may be null or empty, and then their tokens give the empty text. An inserted value is
/// never expanded again, and an opening bracket without a closing one is printed as it is. Fails for a
/// width that is not a whole number and for database errors of the look-ups.
Result<QString> ExpandReceiptLine(const DataSet* master, const DataSet* lines, int lineRow,
                                  const QString& templateLine);

/// The bytes of one receipt: Chinese mode on, the blank lines before, the title, the data lines for every
/// document line, the footer, the blank lines after, the cut when asked, Chinese mode off. Lines end with
/// CR LF. Fails as ExpandReceiptLine() does.
Result<QByteArray> receiptBytes(const ReceiptFormat& format, const DataSet* master, const DataSet* lines);

/// Prints one copy of a receipt for a document to the format's port or printer. A port or printer that
/// cannot be opened is shown as "打印失败！原因：" + the reason and nothing is printed; printing through
/// "驱动" makes the chosen printer the program's current receipt printer. Failures of the expansion and of
/// the writing are returned to the caller.
Result<void> PrintReceipt(const DataSet* master, const DataSet* lines, const IniFile& format);

} // namespace foundation
