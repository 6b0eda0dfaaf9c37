#include "tests/support/AttemptMarks.h"

#include "results/CardList.h"
#include "results/ListBoxResults.h"

#include <QtTest>
#include <array>
#include <cstdlib>

namespace {
constexpr int SmallestTap = 40;
constexpr int ProbeStep = 2;

using Codes = std::array<int, CardState::SlotCount>;

Codes CodesOf(const TListBoxResults* card)
{
    Codes codes {};
    for (int k = 0; k < CardState::SlotCount; ++k)
        codes[std::size_t(k)] = card->State().HJTag(k);
    return codes;
}

void Click(TListBoxResults* card, QPoint at)
{
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
}

int Difference(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Steps the attempts back to `codes` as an official would, first to last, tapping each mark's centre (four
// taps make a round); a later attempt follows the one before it.
void Restore(TListBoxResults* card, const Codes& codes)
{
    for (int j = 0; j < CardState::SlotCount; ++j)
        for (int i = 0;
             i < 4 && codes[std::size_t(j)] >= 0 && card->State().HJTag(j) != codes[std::size_t(j)]; ++i)
            Click(card, card->StatusIconRect(j).center().toPoint());
}

// Whether a tap at `at` steps attempt k; whatever it changed is put back, so the next probe starts from the
// same card.
bool Counts(TListBoxResults* card, int k, QPoint at, bool* restored)
{
    const Codes before = CodesOf(card);
    Click(card, at);
    const bool counted = CodesOf(card)[std::size_t(k)] != before[std::size_t(k)];
    if (CodesOf(card) != before)
        Restore(card, before);
    *restored = *restored && CodesOf(card) == before;
    return counted;
}

// How far the taps that count reach from `from` along `step`, up to `limit` probes each way.
int Reach(TListBoxResults* card, int k, QPoint from, QPoint step, int limit, bool* restored)
{
    int reach = 0;
    for (int i = 1; i <= limit; ++i) {
        const QPoint at = from + step * i;
        if (!card->rect().contains(at) || !Counts(card, k, at, restored))
            break;
        reach = i;
    }
    return reach;
}

// What the picture shows at attempt k's place, or "" when its mark is there to be seen.
QString HiddenMark(TListBoxResults* card, int k)
{
    const QImage image = card->grab().toImage();
    const QRect place = card->StatusIconRect(k).toAlignedRect() & image.rect();
    const int code = card->State().HJTag(k);
    const QColor stripe = card->StripeColour();
    if (code == 0) {
        // Not jumped yet: a light blue disc in a dark blue ring.
        const QColor centre = image.pixelColor(place.center());
        int ring = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                ring += c.blue() - c.red() > 40 && c.lightness() < 170;
            }
        if (Difference(centre, QColor(0xBE, 0xE0, 0xEA)) > 45 || ring < 6)
            return QStringLiteral("shows no open mark (centre %1, %2 ring pixels)")
                .arg(centre.name())
                .arg(ring);
        return {};
    }
    // A tick, a cross or a pass: its strokes stand out from the card's stripe.
    int ink = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ink += Difference(image.pixelColor(x, y), stripe) > 90;
    if (ink < 8)
        return QStringLiteral("shows no mark for code %1 (%2 pixels drawn)").arg(code).arg(ink);
    return {};
}
} // namespace

QString AttemptMarks::Fault(TListBoxResults* card, int k, bool measureReach)
{
    QString fault = HiddenMark(card, k);
    const QPoint centre = card->StatusIconRect(k).center().toPoint();
    bool restored = true;
    if (!Counts(card, k, centre, &restored)) {
        fault += QStringLiteral(" a tap on its mark does not count");
    } else if (measureReach) {
        // Measured out from the centre, each way only as far as a finger's width needs.
        const int need = SmallestTap / ProbeStep;
        const int left = Reach(card, k, centre, { -ProbeStep, 0 }, need, &restored);
        const int right = Reach(card, k, centre, { ProbeStep, 0 }, need - left, &restored);
        const int up = Reach(card, k, centre, { 0, -ProbeStep }, need, &restored);
        const int down = Reach(card, k, centre, { 0, ProbeStep }, need - up, &restored);
        const int width = (left + right + 1) * ProbeStep;
        const int height = (up + down + 1) * ProbeStep;
        if (width < SmallestTap || height < SmallestTap)
            fault += QStringLiteral(" takes taps on %1x%2").arg(width).arg(height);
    }
    if (!restored)
        fault += QStringLiteral(" (the probing taps changed the card)");
    return fault.trimmed().isEmpty() ? QString()
                                     : QStringLiteral("attempt %1 (code %2): %3")
                                           .arg(k + 1)
                                           .arg(card->State().HJTag(k))
                                           .arg(fault.trimmed());
}

QStringList AttemptMarks::Faults(TListBoxResults* card, bool measureReach)
{
    QStringList faults;
    for (int k = 0; k < CardState::SlotCount; ++k)
        if (card->SlotShown(k) && card->State().HJTag(k) >= 0)
            if (const QString fault = Fault(card, k, measureReach); !fault.isEmpty())
                faults << fault;
    return faults;
}

void AttemptMarks::Tap(TListBoxResults* card, int k, int times)
{
    for (int i = 0; i < times; ++i)
        Click(card, card->StatusIconRect(k).center().toPoint());
}
