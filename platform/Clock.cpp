/*
 * Returns the fixed moment if a valid one is set, otherwise the system time, under one mutex;
 * setting an invalid moment equals Reset.
 */
#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex mutex;
QDateTime fixed;
} // namespace

QDateTime Clock::Now()
{
    std::lock_guard lock(mutex);
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::SetNow(const QDateTime& moment)
{
    std::lock_guard lock(mutex);
    fixed = moment;
}

void Clock::Reset()
{
    std::lock_guard lock(mutex);
    fixed = QDateTime();
}
