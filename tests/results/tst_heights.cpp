/*
 * Tests the arithmetic behind choosing a bar height: the top of the scale from the current
 * records, the limits for adding or editing a height, the mapping between heights and positions on
 * a bar, and repeated fine steps while a key is held. It also checks the counts of athletes per
 * height and the height text. The parts build on each other: the scale top feeds the limits, and
 * limits bound both the scale and the steps. The cases pass plain values and need no fixture or
 * shared data.
 */
#include "model/Result.h"
#include "results/Heights.h"

#include <QtTest>
#include <cmath>

namespace {
std::shared_ptr<t_cr_data> Record(const QString& value)
{
    auto cr = std::make_shared<t_cr_data>();
    cr->record = value;
    return cr;
}

// A result with heights as "code code code" per height.
t_result Jumper(const QStringList& heights)
{
    t_result r;
    for (int h = 0; h < heights.size(); ++h) {
        // Heights rise by 0.1 from 1.0, so three texts give 1.0, 1.1 and 1.2. Codes are set per
        // attempt, in the order they are written.
        r.SetHjHeightFloat(h, 1.0f + h / 10.0f);
        const QStringList codes = heights[h].split(QLatin1Char(' '));
        for (int a = 0; a < codes.size(); ++a)
            r.SetHjResult(h, a, codes[a]);
    }
    return r;
}
} // namespace

class HeightsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void maxHeightForScale_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<double>("top");

        QTest::newRow("none") << QStringList {} << 3.0;
        // The top is the largest record plus a fifth: 1.52 * 1.2 = 1.824. Without a usable record
        // it is 3.0.
        QTest::newRow("largest of two") << QStringList { "1.45", "1.52" } << 1.824;
        QTest::newRow("first not a number") << QStringList { "abc", "1.52" } << 3.0;
        // Reading ends at the first text that is no number. 1.60 comes after "abc" and is not
        // seen, so 1.45 * 1.2 = 1.74. With "abc" in front nothing is read and 3.0 applies.
        QTest::newRow("second not a number") << QStringList { "1.45", "abc", "1.60" } << 1.74;
        QTest::newRow("zero") << QStringList { "0" } << 3.0;
        QTest::newRow("comma is no decimal point") << QStringList { "1,45" } << 3.0;
    }
    void maxHeightForScale()
    {
        QFETCH(QStringList, records);
        QFETCH(double, top);

        QList<std::shared_ptr<t_cr_data>> crs;
        for (const QString& r : records)
            crs << Record(r);
        QVERIFY(std::abs(Heights::MaxHeightForScale(crs) - top) < 1e-9);
    }

    void addAndEditLimits_data()
    {
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<int>("index"); // -1: a new height
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");

        // The lower limit is 0.4 as long as there is no height below.
        QTest::newRow("first add") << QList<double> {} << -1 << 1.824 << 0.4 << 1.824;
        QTest::newRow("next add") << QList<double> { 1.2, 1.3 } << -1 << 1.824 << 1.3 << 1.824;
        // Once the last height has reached the top, the top no longer leaves room, so the upper
        // limit moves to 3.0 or to 0.5 above the last height, whichever is larger: 1.85 gives 3.0,
        // and 2.8 in the next row gives 3.3.
        QTest::newRow("add at the top") << QList<double> { 1.8, 1.85 } << -1 << 1.8 << 1.85 << 3.0;
        QTest::newRow("add above 2.5 at the top") << QList<double> { 2.8 } << -1 << 2.8 << 2.8 << 3.3;
        QTest::newRow("edit first") << QList<double> { 1.2, 1.3, 1.4 } << 0 << 3.0 << 0.4 << 1.3;
        QTest::newRow("edit middle") << QList<double> { 1.2, 1.3, 1.4 } << 1 << 3.0 << 1.2 << 1.4;
        QTest::newRow("edit last") << QList<double> { 1.2, 1.3, 1.4 } << 2 << 1.824 << 1.3 << 1.824;
        QTest::newRow("edit only") << QList<double> { 1.2 } << 0 << 3.0 << 0.4 << 3.0;
        // The height being edited may lie above the top. The limit then rises to that height, 1.9
        // and not 1.8, so its present value stays allowed.
        QTest::newRow("edit last above the top") << QList<double> { 1.2, 1.9 } << 1 << 1.8 << 1.2 << 1.9;
        // Limits come from the neighbours and not from the edited value, so 1.3 between two
        // heights of 1.2 can become nothing but 1.2.
        QTest::newRow("edit between equal") << QList<double> { 1.2, 1.3, 1.2 } << 1 << 3.0 << 1.2 << 1.2;
    }
    void addAndEditLimits()
    {
        QFETCH(QList<double>, heights);
        QFETCH(int, index);
        QFETCH(double, top);
        QFETCH(double, min);
        QFETCH(double, max);

        const std::vector<double> bar(heights.begin(), heights.end());
        const Heights::Limits limits
            = index < 0 ? Heights::AddLimits(bar, top) : Heights::EditLimits(bar, index, top);
        QCOMPARE(limits.min, min);
        QVERIFY(std::abs(limits.max - max) < 1e-9);
    }

    void scaleRoundTripsAndClamps()
    {
        // The bar starts at y 50 and is 200 high. y grows downwards, so the largest value sits at
        // 50 and the smallest at 250; 1.23 lies at 250 - 0.23 * 200 = 204.
        const Heights::Scale scale { { 1.0, 2.0 }, 50, 200 };
        QCOMPARE(scale.YOfValue(2.0), 50.0);
        QCOMPARE(scale.YOfValue(1.0), 250.0);
        QCOMPARE(scale.ValueAtY(150), 1.5);
        for (double v : { 1.0, 1.23, 1.5, 1.99, 2.0 })
            QVERIFY(std::abs(scale.ValueAtY(scale.YOfValue(v)) - v) < 1e-12);
        QCOMPARE(scale.ClampY(10), 50.0);
        QCOMPARE(scale.ClampY(400), 250.0);
        QCOMPARE(scale.ClampValue(0.5), 1.0);
        QCOMPARE(scale.ClampValue(2.5), 2.0);
    }

    void degenerateScalesStayFinite_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("clamped");

        QTest::newRow("equal limits") << 1.5 << 1.5 << 200.0 << 1.5;
        // Crossed limits are read as the one value min: 1.8 is offered and clamping gives 1.8, not
        // the lower max.
        QTest::newRow("crossed limits") << 1.8 << 1.5 << 200.0 << 1.8;
        // With height 0 a position says nothing about the value, so each position gives min. The
        // value range itself is still good, which is why 2.9 clamps to 2.0 here.
        QTest::newRow("no bar yet") << 1.0 << 2.0 << 0.0 << 2.0;
    }
    void degenerateScalesStayFinite()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, height);
        QFETCH(double, clamped);

        // One value to offer: every position means it, and it sits at the bottom of the bar.
        const Heights::Scale scale { { min, max }, 10, height };
        for (double y : { 0.0, 10.0, 110.0, 500.0 })
            QCOMPARE(scale.ValueAtY(y), min);
        for (double v : { 0.0, min, max, 3.0 }) {
            // A range or height of 0 would otherwise be a divisor in one of the two conversions
            // and give infinity or no number.
            QVERIFY(std::isfinite(scale.YOfValue(v)));
            QCOMPARE(scale.YOfValue(v), 10 + height);
        }
        QCOMPARE(scale.ClampValue(2.9), clamped);
    }

    void fineTuneRepeatsOnSchedule()
    {
        // Held +0.01 from 1.00 with room for many steps: steps at 0, 500, 1000, 1500, 2000, 2100, 2200 ms.
        Heights::FineTune tune;
        const Heights::Limits limits { 1.0, 2.0 };
        double value = 1.0;
        QList<int> at { 0 };
        // Press makes the first step at once and returns the wait in ms until the next one. Each
        // Tick then makes a step and returns the following wait, with 0 for stop.
        int next = tune.Press(0.01, value, limits);
        QVERIFY(tune.Repeating());
        int now = 0;
        while (at.size() < 7 && next > 0) {
            // The wait comes from the call before, so time is added before Tick. The fourth Tick,
            // at 2000 ms, is the first to return 100 instead of 500.
            now += next;
            next = tune.Tick(value, limits);
            at << now;
        }
        QCOMPARE(at, (QList<int> { 0, 500, 1000, 1500, 2000, 2100, 2200 }));
        QVERIFY(std::abs(value - 1.07) < 1e-9);
        // The step made by Press is not counted: seven steps give 1.07, but six ticks.
        QCOMPARE(tune.Ticks(), 6);
        tune.Release();
        QCOMPARE(tune.Tick(value, limits), 0);
        QVERIFY(std::abs(value - 1.07) < 1e-9);
    }

    void fineTuneStopsAtTheLimits_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("repeats");

        // 1.75 + 0.1 is cut to 1.824. That still changed the value, so Press asks for a tick; this
        // tick cannot move it further and ends the repeating, which leaves 0 repeats.
        QTest::newRow("up to the top") << 1.75 << 0.1 << 1.824 << 0;
        // Press goes to 1.52, the first tick is cut to 1.45 and counts as one repeat, and the
        // second finds nothing to change.
        QTest::newRow("down to the bottom") << 1.62 << -0.1 << 1.45 << 1;
        QTest::newRow("at the top already") << 1.824 << 0.01 << 1.824 << -1;
        QTest::newRow("small steps to the bottom") << 1.48 << -0.01 << 1.45 << 2;
    }
    void fineTuneStopsAtTheLimits()
    {
        QFETCH(double, start);
        QFETCH(double, step);
        QFETCH(double, end);
        QFETCH(int, repeats);

        const Heights::Limits limits { 1.45, 1.824 };
        Heights::FineTune tune;
        double value = start;
        // -1 marks a press that did not start repeating, as when the value already stands at the
        // limit. Tick is then not called.
        int repeated = tune.Press(step, value, limits) > 0 ? 0 : -1;
        if (repeated == 0)
            while (tune.Tick(value, limits) > 0)
                ++repeated;
        QCOMPARE(repeated, repeats);
        QVERIFY(std::abs(value - end) < 1e-9);
        QVERIFY(!tune.Repeating());
    }

    void countsPerHeight()
    {
        // Heights 0 to 2: who is still in at each, and who of them cleared or passed it.
        const t_result clearedAll = Jumper({ "1 -1 -1", "2 1 -1", "3 -1 -1" });
        const t_result outAtSecond = Jumper({ "2 1 -1", "2 2 2" });
        const t_result passedFirst = Jumper({ "3 -1 -1", "0 -1 -1" });
        const t_result notJumped = Jumper({ "0 -1 -1" });
        const std::vector<const t_result*> rows { &clearedAll, &outAtSecond, &passedFirst, &notJumped };
        const std::vector<Heights::HeightCount> counts = Heights::CountHeights(rows, 3);
        QCOMPARE(counts.size(), std::size_t(3));
        QCOMPARE(counts[0].total, 4);
        QCOMPARE(counts[0].successful, 3);
        // notJumped is still in at the first height but has no success there, so it counts in the
        // total alone and is gone from the next: the totals run 4, 3, 1.
        QCOMPARE(counts[1].total, 3);
        QCOMPARE(counts[1].successful, 1);
        QCOMPARE(counts[2].total, 1);
        QCOMPARE(counts[2].successful, 1);
    }

    void heightTextUsesAPoint()
    {
        QCOMPARE(Heights::HeightText(1.5), QStringLiteral("1.50"));
        QCOMPARE(Heights::HeightText(0.4), QStringLiteral("0.40"));
        // Two decimals are written in each case, and 1.824 is rounded to them.
        QCOMPARE(Heights::HeightText(1.824), QStringLiteral("1.82"));
    }
};

QTEST_GUILESS_MAIN(HeightsTest)
#include "tst_heights.moc"
