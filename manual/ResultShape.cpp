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
    if (caret == 5)
        return length == DistanceLength ? 4 : 6;
    return caret;
}

std::optional<ResultShape::Typing> ResultShape::TypeSeparator(const QString& text, int caret, QChar separator)
{
    const bool time = text.size() == TimeLength;
    int position = -1;
    if (separator == QLatin1Char(':') && time)
        position = 2;
    else if (separator == QLatin1Char('.'))
        position = time ? 5 : 2;
    if (position < 0 || caret > position)
        return std::nullopt;
    // In a time, a "." typed among the minutes makes them the seconds: the official typed no minutes.
    const bool minutesAsSeconds = time && position == 5 && caret <= 2;
    const int start = position == 5 && !minutesAsSeconds ? 3 : 0;
    if (caret < start)
        return std::nullopt;
    const QString digits = text.mid(start, caret - start).right(2).rightJustified(2, QLatin1Char('0'));
    Typing typing { text, position + 1 };
    typing.text.replace(position - 2, 2, digits);
    if (minutesAsSeconds)
        typing.text.replace(0, 2, QStringLiteral("00"));
    return typing;
}

int ResultShape::PreviousDigit(int position, int length)
{
    int p = position - 1;
    while (p >= 0 && IsSeparator(p, length))
        --p;
    return p >= 0 ? p : position;
}

int ResultShape::NextDigit(int position, int length)
{
    int p = position + 1;
    while (p < length && IsSeparator(p, length))
        ++p;
    return p < length ? p : position;
}
