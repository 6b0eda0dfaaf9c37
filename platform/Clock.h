#pragma once
#include <QDateTime>

// The program's one source of "now", so tests can fix the moment.
namespace Clock {
QDateTime Now();
void SetNow(const QDateTime& moment);
void Reset();
} // namespace Clock
