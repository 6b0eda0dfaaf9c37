/*
 * Converts between typed keys and the fixed text of a result. Entered reads a whole key sequence
 * and either places its digits or refuses it, and KeysOf gives back keys that Entered can read
 * again. Shape refuses nothing and forces a text into the form. No state is kept between calls, so
 * Entered needs the full sequence each time.
 */
#include "manual/ResultShape.h"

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
    QString shaped = text.left(length);
    while (shaped.size() < length)
        shaped += QLatin1Char('0');
    // The separators overwrite what stands at their index and shift nothing: the distance "1234"
    // is padded to "12340" and becomes "12.40", losing the 3.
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

std::optional<QString> ResultShape::Entered(const QString& keys, bool minutesSeconds)
{
    const QChar zero = QLatin1Char('0');
    const qsizetype colon = keys.indexOf(QLatin1Char(':'));
    const qsizetype point = keys.indexOf(QLatin1Char('.'));
    if (keys.count(QLatin1Char(':')) > 1 || keys.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    if (colon >= 0 && (!minutesSeconds || (point >= 0 && point < colon)))
        return std::nullopt;
    for (QChar c : keys)
        if (!Accepts(c))
            return std::nullopt;
    // The digits of the shape without its separators: "mmsshh" or "ddhh".
    const int digitCount = minutesSeconds ? TimeLength - 2 : DistanceLength - 1;
    // Without a colon the index is -1, so colon + 1 is the first key: "234.56" gives whole "234"
    // and hundredths "56".
    const QString whole = point < 0 ? keys.mid(colon + 1) : keys.mid(colon + 1, point - colon - 1);
    const QString hundredths = point < 0 ? QString() : keys.mid(point + 1);
    QString digits;
    if (colon < 0 && point < 0) {
        if (whole.size() > digitCount)
            return std::nullopt;
        digits = whole.rightJustified(digitCount, zero);
    } else if (colon < 0) {
        if (whole.size() > digitCount - 2 || hundredths.size() > 2)
            return std::nullopt;
        digits = whole.rightJustified(digitCount - 2, zero) + hundredths.leftJustified(2, zero);
    } else {
        const QString minutes = keys.left(colon);
        if (minutes.size() > 2 || hundredths.size() > 2 || whole.size() > (point < 0 ? 4 : 2))
            return std::nullopt;
        // Without a point, the digits after the first two behind the colon are hundredths: "2:345"
        // gives "02", "34" and "50". With a point, whole has at most two digits and whole.mid(2)
        // is empty.
        digits = minutes.rightJustified(2, zero) + whole.left(2).rightJustified(2, zero)
            + (whole.mid(2) + hundredths).leftJustified(2, zero);
    }
    if (!minutesSeconds)
        return digits.left(2) + QLatin1Char('.') + digits.mid(2);
    return digits.left(2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char('.') + digits.mid(4);
}

QString ResultShape::KeysOf(const QString& shaped)
{
    QString digits;
    for (QChar c : shaped)
        if (c.isDigit() && (!digits.isEmpty() || c != QLatin1Char('0')))
            digits += c;
    return digits;
}
