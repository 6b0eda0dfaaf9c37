#pragma once
#include <QString>
#include <QStringList>

class TListBoxResults;

// The high-jump attempt marks of a collapsed card, measured as an official meets them: by looking at the
// card's picture and by tapping it, not by asking the card where it thinks they are.
namespace AttemptMarks {
// Attempt k of the current height as a finger meets it on the collapsed card: "" when its mark is seen at
// its place in the status column and a tap on it counts, on at least 40 x 40 px around it unless only the
// mark's centre is to be tried; else what is wrong. Whatever the probing taps change is stepped back, so
// the card ends as it began.
QString Fault(TListBoxResults* card, int k, bool measureReach = true);
// Every attempt of the card that a tap changes (the open and the marked ones).
QStringList Faults(TListBoxResults* card, bool measureReach = true);
// Taps attempt k's mark at its centre `times` times, as an official would.
void Tap(TListBoxResults* card, int k, int times = 1);
} // namespace AttemptMarks
