#pragma once
#include "model/Records.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class t_result;

// The rules of the high-jump heights bar and its selector, without widgets.
namespace Heights {
constexpr double FirstHeight = 0.4;
constexpr double DefaultTop = 3.0;

// The top of the selector's scale: 1.2 times the largest current centre record (reading stops at the first
// record that is not a number), 3.0 without one.
double MaxHeightForScale(const QList<std::shared_ptr<t_cr_data>>& currentCRs);

// The lowest and highest value the selector offers.
struct Limits {
    double min = FirstHeight;
    double max = DefaultTop;
    // Limits less than half a centimetre apart (equal or crossed ones too) leave one height to offer: `min`.
    bool Single() const { return !(max - min >= 0.005); }
};

// A new height: from the last height (0.4 for the first) up to the scale's top. Once the bar has reached the
// top (1.2 times a low record), the top moves up to the larger of 3.0 and the last height + 0.5.
Limits AddLimits(const std::vector<double>& heights, double maxForScale);
// An edited height stays between its neighbours: 0.4 below the first, `topForLast` above the last (or the
// last height itself when it stands higher).
Limits EditLimits(const std::vector<double>& heights, int index, double topForLast);

// The linear scale of the selector's bar: its top (at `top`) is max, its bottom (top + height) min.
struct Scale {
    Limits limits;
    double top = 0;
    double height = 0;

    double ValueAtY(double y) const;
    double YOfValue(double value) const;
    // A position held within the bar, and a value held within the limits.
    double ClampY(double y) const;
    double ClampValue(double value) const;
};

// The fine-tune buttons: a step at once, then repeats while the button is held, 500 ms apart for the first
// four and 100 ms apart after that; repeating stops at the limits.
class FineTune {
public:
    static constexpr int FirstInterval = 500;
    static constexpr int FastInterval = 100;
    static constexpr int SlowTicks = 4;

    // The button goes down: `value` takes the step within `limits`. Returns the time to the first repeat,
    // 0 when the value is at the limit already.
    int Press(double step, double& value, const Limits& limits);
    // A repeat is due: returns the time to the next one, 0 when repetition ends (released or at a limit).
    int Tick(double& value, const Limits& limits);
    void Release() { repeating = false; }

    bool Repeating() const { return repeating; }
    int Ticks() const { return ticks; }
    double Step() const { return step; }

private:
    static bool Apply(double step, double& value, const Limits& limits);

    bool repeating = false;
    int ticks = 0;
    double step = 0;
};

// How many athletes are still in at a height and how many of them cleared or passed it.
struct HeightCount {
    int total = 0;
    int successful = 0;
};
std::vector<HeightCount> CountHeights(const std::vector<const t_result*>& rows, int heightCount);

// "%0.02f" with a point whatever the locale.
QString HeightText(double metres);
} // namespace Heights
