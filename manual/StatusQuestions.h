#pragma once
#include <QString>

// When the status rules ask (the questions are the results screen's, in results/Keypad.h) before a status
// choice or a typed result is stored, so that neither undoes the other without the official's word.
namespace StatusQuestions {
// Choosing "DNS" for a competitor who holds a result asks first; yes clears the result.
bool AsksBeforeDNS(const QString& chosenStatus, bool holdsResult);
// A result typed for a competitor marked "DNF" asks whether it is the finish: yes records it with the
// status "OK", no keeps "DNF" without it.
bool AsksFinish(const QString& status, bool holdsTypedResult);
} // namespace StatusQuestions
