/*
 * Holds results to a fixed pattern, 00:00.00 for times or 00.00 for distances, and steps the caret
 * across it. Shape forces text into the pattern; the position helpers skip its separators at 2
 * and, in the longer form, 5.
 */
#include "results/ResultShape.h"

namespace {
constexpr int TimeLength = 8;
constexpr int DistanceLength = 5;
} // namespace

QString ResultShape::Empty(bool minutesSeconds)
{
    return minutesSeconds ? QStringLiteral("00:00.00") : QStringLiteral("00.00");
}

QString ResultShape::Shape(const QString& text, bool minutesSeconds)
{
    const int length = minutesSeconds ? TimeLength : DistanceLength;
    // Padding goes on the right: "7" as a distance becomes "70000", then "70.00".
    QString shaped = text.left(length);
    while (shaped.size() < length)
        shaped += QLatin1Char('0');
    shaped[2] = minutesSeconds ? QLatin1Char(':') : QLatin1Char('.');
    if (minutesSeconds)
        shaped[5] = QLatin1Char('.');
    for (int i = 0; i < length; ++i)
        if (i != 2 && i != 5 && !(shaped[i] >= QLatin1Char('0') && shaped[i] <= QLatin1Char('9')))
            shaped[i] = QLatin1Char('0');
    return shaped;
}

bool ResultShape::Accepts(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(':');
}

bool ResultShape::IsSeparator(int position, int length)
{
    return position == 2 || (position == 5 && length > DistanceLength);
}

int ResultShape::OverwriteStart(int caret, int length)
{
    if (caret == 2)
        return 3;
    // In a distance, 5 is past the end, so the last digit is overwritten; in a time it is the
    // point.
    if (caret == 5)
        return length == DistanceLength ? 4 : 6;
    return caret;
}

int ResultShape::PreviousDigit(int position, int length)
{
    int p = position - 1;
    while (p >= 0 && IsSeparator(p, length))
        --p;
    // With no digit further left, the position stays: 3 gives 1, but 0 gives 0.
    return p >= 0 ? p : position;
}

int ResultShape::NextDigit(int position, int length)
{
    int p = position + 1;
    while (p < length && IsSeparator(p, length))
        ++p;
    return p < length ? p : position;
}
