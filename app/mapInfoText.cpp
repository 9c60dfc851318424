/*
 * Turns a map summary into display text, one function per row of the information panel.
 * statusDetails reuses several of them to build a single line, adding only the parts that apply to
 * the map. Pixel sizes and percentages go through lengthText and percentText, so panel and status
 * line round alike.
 */
#include "app/mapInfoText.h"

#include <QLocale>

namespace {

QString number(double value) { return QString::fromStdString(lengthText(value)); }

// Carries its own leading space, so a map without a unit gets no trailing blank: "1 to 5 m" or "1
// to 5".
QString unitSuffix(const MapSummary &s)
{
    return s.heightUnit.empty() ? QString()
                                : QLatin1Char(' ') + QString::fromStdString(s.heightUnit);
}

} // namespace

QString crsText(const MapSummary &s)
{
    return s.crsName.empty() ? QStringLiteral("none") : QString::fromStdString(s.crsName);
}

QString pixelSizeText(const MapSummary &s)
{
    // Both sides are needed; one alone counts as no georeference.
    if (!s.groundPixelWidth || !s.groundPixelHeight)
        return QStringLiteral("not on the ground (no georeference)");
    return QStringLiteral("%1 × %2 m")
        .arg(number(*s.groundPixelWidth), number(*s.groundPixelHeight));
}

QString heightRangeText(const MapSummary &s)
{
    if (!s.lowest || !s.highest)
        return QStringLiteral("no sample has a height");
    // Seven significant digits: 1234.56789 reads 1234.568.
    QString text = QStringLiteral("%1 to %2%3")
                       .arg(QString::number(*s.lowest, 'g', 7), QString::number(*s.highest, 'g', 7),
                            unitSuffix(s));
    if (s.heightUnitTaken)
        text += QStringLiteral(" (the file names no unit: metres taken)");
    return text;
}

QString noDataText(const MapSummary &s)
{
    if (s.noDataSamples == 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 samples (%2)")
        .arg(QLocale::c().toString(qulonglong(s.noDataSamples)),
             QString::fromStdString(percentText(s.noDataShare)));
}

QString encodingText(const MapSummary &s) { return QString::fromLatin1(decodeName(s.decode)); }

QString sizeText(const MapSummary &s)
{
    return QStringLiteral("%1 × %2 samples").arg(s.width).arg(s.height);
}

QString statusDetails(const MapSummary &s)
{
    // Each part brings its own leading dash, so the parts can be appended in any combination, and
    // the text stays empty when none applies.
    QString details;
    if (!s.crsName.empty())
        details += QStringLiteral(" — %1, pixels %2").arg(crsText(s), pixelSizeText(s));
    if (s.decode != ElevationDecode::None)
        details += QStringLiteral(" — decoded as %1").arg(encodingText(s));
    if (s.noDataSamples > 0)
        details +=
            QStringLiteral(" — no data %1").arg(QString::fromStdString(percentText(s.noDataShare)));
    return details;
}

QString noteWarning(const std::string &note)
{
    QString text = QString::fromStdString(note);
    // Only these exact option spellings are replaced; other notes follow the prefix unchanged.
    text.replace(QStringLiteral("--decode terrain-rgb"),
                 QStringLiteral("File › Decode elevation › Terrain-RGB"));
    text.replace(QStringLiteral("--decode terrarium"),
                 QStringLiteral("File › Decode elevation › Terrarium"));
    return QStringLiteral(" — Warning: ") + text;
}
