/*
 * Turns a result table into stable CSV text and compares it with a stored reference. csvOf formats
 * the cells through cellText so that equal data gives equal text, and expectGolden then either
 * compares that text or, in update mode, writes it as the new reference.
 */
#include "tests/support/golden.h"

#include "foundation/db/data_set.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Four fixed decimals are written, then the zeros and a bare point are cut: 12.5 goes from
        // 12.5000 to 12.5, and 100 from 100.0000 through "100." to 100. A tiny negative such as
        // -0.00001 rounds to -0.0000 and would end as -0, so it becomes 0.
        QString text = QString::number(value.toDouble(), 'f', 4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        break;
    }
    QString text = value.toString();
    // Quotes inside are doubled and the whole is wrapped, so a"b becomes "a""b".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

} // namespace

QString csvOf(const foundation::DataSet& rows, const QStringList& fields)
{
    QStringList lines{fields.join(QLatin1Char(','))};
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << cellText(rows.value(row, field));
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void expectGolden(const QString& csv, const QString& relativePath)
{
    const QString path = QStringLiteral(SUITE_SOURCE_DIR "/tests/") + relativePath;
    // Being set is enough, whatever the value. The early return skips the comparison, so the test
    // passes on whatever was written.
    if (qEnvironmentVariableIsSet("KORRIN_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(csv.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    EXPECT_EQ(csv, QString::fromUtf8(in.readAll())) << "golden file " << path.toStdString();
}

} // namespace testing_support
