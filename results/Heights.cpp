/*
 * Works out which heights may be chosen, maps them linearly to bar positions, steps them while a
 * button is held, and counts and formats them, without any widget. The limits from AddLimits and
 * EditLimits bound both the scale and the fine-tune steps, and Single() is the shared guard
 * against a range too narrow to divide by. Press has to come before Tick, because it stores the
 * step that the repeats reuse.
 */
#include "results/Heights.h"

#include "model/Result.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Heights {

double MaxHeightForScale(const QList<std::shared_ptr<t_cr_data>>& currentCRs)
{
    if (currentCRs.isEmpty())
        return DefaultTop;
    double largest = 0;
    for (const auto& cr : currentCRs) {
        bool ok = false;
        const double value = cr ? cr->record.toDouble(&ok) : 0;
        // A null or non-numeric record ends the scan but keeps the largest value so far: 2.00, a
        // text, 2.40 gives 2.00 and so a top of 2.40.
        if (!ok || !std::isfinite(value))
            break;
        largest = std::max(largest, value);
    }
    return largest > 0.001 ? largest * 1.2 : DefaultTop;
}

Limits AddLimits(const std::vector<double>& heights, double maxForScale)
{
    // With a last height of 2.80 and a scale top of 2.80 the limits are Single, so the top becomes
    // max(3.0, 3.3) = 3.3.
    Limits limits { heights.empty() ? FirstHeight : heights.back(), maxForScale };
    // Without room above the last height the scale would divide by zero and no height could be added.
    if (limits.Single())
        limits.max = std::max(DefaultTop, limits.min + 0.5);
    return limits;
}

Limits EditLimits(const std::vector<double>& heights, int index, double topForLast)
{
    const int count = static_cast<int>(heights.size());
    Q_ASSERT(index >= 0 && index < count);
    Limits limits;
    // The range is tested again because Q_ASSERT vanishes in release builds.
    limits.min = index > 0 && index <= count ? heights[static_cast<std::size_t>(index - 1)] : FirstHeight;
    if (index >= 0 && index + 1 < count)
        return { limits.min, heights[static_cast<std::size_t>(index + 1)] };
    // The last height may stand above the scale's top already (1.2 times a low record): it can stay, and the
    // top is lifted as for an add when nothing would be left above the previous height.
    limits.max = topForLast;
    if (index >= 0 && index < count)
        limits.max = std::max(limits.max, heights[static_cast<std::size_t>(index)]);
    if (limits.Single())
        limits.max = std::max(DefaultTop, limits.min + 0.5);
    return limits;
}

double Scale::ClampY(double y) const
{
    // std::clamp is undefined when its bounds are reversed, so a negative height counts as 0.
    return std::clamp(y, top, top + std::max(0.0, height));
}

double Scale::ClampValue(double value) const
{
    if (limits.Single())
        return limits.min;
    return std::clamp(value, limits.min, limits.max);
}

double Scale::ValueAtY(double y) const
{
    if (limits.Single() || height <= 0)
        return limits.min;
    // Pixels grow downwards, hence the subtraction. With limits 1.0 to 3.0, top 10 and height 200,
    // y = 60 gives 150 * 2 / 200 + 1 = 2.5. A y outside the bar extrapolates; ClampY is the
    // caller's step.
    return (height - (y - top)) * (limits.max - limits.min) / height + limits.min;
}

double Scale::YOfValue(double value) const
{
    if (limits.Single() || height <= 0)
        return top + std::max(0.0, height);
    return height - height * (value - limits.min) / (limits.max - limits.min) + top;
}

bool FineTune::Apply(double by, double& value, const Limits& limits)
{
    // Steps of a hundredth drift by a rounding error; a limit that close counts as reached.
    constexpr double Epsilon = 1e-9;
    double moved = limits.Single() ? limits.min : std::clamp(value + by, limits.min, limits.max);
    if (std::abs(moved - limits.min) < Epsilon)
        moved = limits.min;
    else if (std::abs(moved - limits.max) < Epsilon)
        moved = limits.max;
    // Compared after the snap, so a value already resting at its limit reports no change and ends
    // the repetition.
    const bool changed = std::abs(moved - value) > Epsilon;
    value = moved;
    return changed;
}

int FineTune::Press(double by, double& value, const Limits& limits)
{
    step = by;
    ticks = 0;
    repeating = Apply(step, value, limits);
    return repeating ? FirstInterval : 0;
}

int FineTune::Tick(double& value, const Limits& limits)
{
    if (!repeating)
        return 0;
    ++ticks;
    if (!Apply(step, value, limits)) {
        repeating = false;
        return 0;
    }
    // Ticks 1 to 3 ask for 500 ms and the fourth for 100 ms; with the wait from Press that makes
    // four slow intervals.
    return ticks >= SlowTicks ? FastInterval : FirstInterval;
}

std::vector<HeightCount> CountHeights(const std::vector<const t_result*>& rows, int heightCount)
{
    std::vector<HeightCount> counts(static_cast<std::size_t>(std::max(0, heightCount)));
    for (const t_result* row : rows) {
        if (!row)
            continue;
        for (int i = 0; i < heightCount; ++i) {
            if (!row->hjParticipating(i))
                continue;
            HeightCount& count = counts[static_cast<std::size_t>(i)];
            ++count.total;
            if (row->hjBestResult(i) >= 0)
                ++count.successful;
        }
    }
    return counts;
}

QString HeightText(double metres)
{
    char buffer[64];
    // to_chars ignores the locale. A number too long for the buffer sets ec and falls back to
    // 0.00.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::fixed, 2);
    return ec == std::errc() ? QString::fromLatin1(buffer, static_cast<int>(end - buffer))
                             : QStringLiteral("0.00");
}

} // namespace Heights
