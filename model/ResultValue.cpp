#include "model/ResultValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace {
// Like printf's "%0<width>.<precision>f" in the C locale: zeros are padded after the sign. Non-finite
// values are padded with blanks, as printf does. Writes at most 500 characters at `out` and returns the
// end.
char* FixedText(char* out, double value, int precision, std::size_t width)
{
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    const std::string_view text
        = error == std::errc() ? std::string_view(buffer, std::size_t(end - buffer)) : std::string_view("0");
    const std::size_t padding = text.size() < width ? std::min<std::size_t>(width - text.size(), 100) : 0;
    if (!std::isfinite(value)) {
        out = std::fill_n(out, padding, ' ');
        return std::copy(text.begin(), text.end(), out);
    }
    const std::size_t digitsStart = !text.empty() && text.front() == '-' ? 1 : 0;
    out = std::copy_n(text.begin(), digitsStart, out);
    out = std::fill_n(out, padding, '0');
    return std::copy(text.begin() + std::ptrdiff_t(digitsStart), text.end(), out);
}

// Only A to Z fold: Unicode folding would also take letters such as the long s for an "s". Called per value
// formatted or compared, so it copies nothing.
char16_t AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode();
}

// A plain decimal ("08.17", "-1.00": digits on both sides of at most one point), as every value the
// program writes is, converted without the general parser; nothing for any other text.
std::optional<double> PlainDecimal(QStringView part)
{
    char buffer[32];
    if (part.isEmpty() || part.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    int before = 0;
    int after = 0;
    bool point = false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++(point ? after : before);
        else if (c == u'.' && !point)
            point = true;
        else if (c != u'-' || i != 0)
            return std::nullopt;
        buffer[i] = char(c);
    }
    if (before == 0 || (point && after == 0))
        return std::nullopt;
    double value = 0;
    const char* end = buffer + part.size();
    const auto [ptr, ec] = std::from_chars(buffer, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The number a part of a result text stands for, or 0 when it is not one a float can hold.
float PartValue(QStringView part)
{
    bool ok = true;
    const std::optional<double> plain = PlainDecimal(part);
    const double value = plain ? *plain : part.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0;
    return static_cast<float>(value);
}
} // namespace

bool IsImprovementUp(const QString& improvement)
{
    return improvement.size() == 2 && AsciiLower(improvement[0]) == u'u'
        && AsciiLower(improvement[1]) == u'p';
}

bool IsMinutesSeconds(const QString& uom)
{
    for (qsizetype i = 0; i + 3 <= uom.size(); ++i)
        if (AsciiLower(uom[i]) == u'm' && uom[i + 1] == u'.' && AsciiLower(uom[i + 2]) == u's')
            return true;
    return false;
}

QString FormatResultValue(const QString& uom, float value)
{
    char text[1100];
    if (!IsMinutesSeconds(uom))
        return QString::fromLatin1(text, FixedText(text, value, 2, 5) - text);
    // Whole minutes are worked out in double so that no float outside the range of an integer is ever
    // converted to one; the seconds stay single precision, as the shown hundredths rely on it.
    // Adding 0 turns a negative zero into zero, so -1 shows as "00:-1.00".
    const double minutes = std::trunc(std::trunc(static_cast<double>(value)) / 60.0) + 0.0;
    const float seconds = value - 60.0f * static_cast<float>(minutes);
    const double shownMinutes = minutes > 99 ? 99 : minutes;
    char* end = FixedText(text, shownMinutes, 0, 2);
    *end++ = ':';
    end = FixedText(end, seconds, 2, 5);
    return QString::fromLatin1(text, end - text);
}

float ParseResultValue(const QString& text, const QString& /*uom*/)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return PartValue(text);
    const float value
        = PartValue(QStringView(text).left(colon)) * 60.0f + PartValue(QStringView(text).mid(colon + 1));
    return std::isfinite(value) ? value : 0.0f;
}
