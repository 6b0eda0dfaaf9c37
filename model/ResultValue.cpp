#include "model/ResultValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
// Like printf's "%0<width>.<precision>f" in the C locale: zeros are padded after the sign. Non-finite
// values are padded with blanks, as printf does.
std::string FixedText(double value, int precision, std::size_t width)
{
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    if (text.size() >= width)
        return text;
    const std::size_t padding = width - text.size();
    if (!std::isfinite(value))
        return std::string(padding, ' ') + text;
    const std::size_t digitsStart = text.front() == '-' ? 1 : 0;
    text.insert(digitsStart, padding, '0');
    return text;
}

// Only A to Z fold: Unicode folding would also take letters such as the long s for an "s".
QString AsciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
}

// The number a part of a result text stands for, or 0 when it is not one a float can hold.
float PartValue(const QString& part)
{
    bool ok = false;
    const double value = part.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0;
    return static_cast<float>(value);
}
} // namespace

bool IsImprovementUp(const QString& improvement)
{
    return AsciiLower(improvement) == QLatin1String("up");
}

bool IsMinutesSeconds(const QString& uom)
{
    return AsciiLower(uom).contains(QLatin1String("m.s"));
}

QString FormatResultValue(const QString& uom, float value)
{
    if (!IsMinutesSeconds(uom))
        return QString::fromStdString(FixedText(value, 2, 5));
    // Whole minutes are worked out in double so that no float outside the range of an integer is ever
    // converted to one; the seconds stay single precision, as the shown hundredths rely on it.
    // Adding 0 turns a negative zero into zero, so -1 shows as "00:-1.00".
    const double minutes = std::trunc(std::trunc(static_cast<double>(value)) / 60.0) + 0.0;
    const float seconds = value - 60.0f * static_cast<float>(minutes);
    const double shownMinutes = minutes > 99 ? 99 : minutes;
    return QString::fromStdString(FixedText(shownMinutes, 0, 2) + ':' + FixedText(seconds, 2, 5));
}

float ParseResultValue(const QString& text, const QString& /*uom*/)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return PartValue(text);
    const float value = PartValue(text.left(colon)) * 60.0f + PartValue(text.mid(colon + 1));
    return std::isfinite(value) ? value : 0.0f;
}
