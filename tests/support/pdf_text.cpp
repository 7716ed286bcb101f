#include "tests/support/pdf_text.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace testing_support {

/// The text of a PDF, pages separated by form feeds. The PDF's text map names, for an ideograph whose
/// glyph the CJK font shares with a radical, the radical; such characters are read as the ideograph.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished()) << "pdftotext did not run";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    QString text;
    for (const QChar c : QString::fromUtf8(process.readAllStandardOutput()))
        text += c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF ? QString(c).normalized(QString::NormalizationForm_KC)
                                                               : QString(c);
    const QString radicals = QStringLiteral("⻅⻆⻈⻉⻋⻌⻐⻓⻔⻙⻚⻛⻜⻠⻢⻥⻦⻧⻨⻩⻪⻬⻮⻰⻳⺦⺰");
    const QString ideographs = QStringLiteral("见角讠贝车辶钅长门韦页风飞饣马鱼鸟卤麦黄黾齐齿龙龟丬纟");
    for (qsizetype i = 0; i < radicals.size(); ++i)
        text.replace(radicals[i], ideographs[i]);
    return text;
}

} // namespace testing_support
