#pragma once
#include <QString>

// The questions that the status rules ask before a status choice or a typed result is stored, so that
// neither undoes the other without the official's word.
namespace StatusQuestions {
// Choosing "DNS" for a competitor who holds a result asks first; yes clears the result.
bool AsksBeforeDNS(const QString& chosenStatus, bool holdsResult);
QString ClearForDNS(const QString& firstName);
// A result typed for a competitor marked "DNF" asks whether it is the finish: yes records it with the
// status "OK", no keeps "DNF" without it.
bool AsksFinish(const QString& status, bool holdsTypedResult);
QString RecordFinish(const QString& firstName, const QString& result);
} // namespace StatusQuestions
