/*
 * Appends usage entries through the file store, reading the clock once per call so that the day
 * folder and the time handed on agree at midnight.
 */
#include "storage/StatisticsForm.h"

#include "platform/Clock.h"
#include "storage/FileForm.h"

TStatistics* Statistics = nullptr;

TStatistics::TStatistics(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Statistics"));
}

bool TStatistics::Log(const QString& text)
{
    return LogLines({ text });
}

bool TStatistics::LogLines(const QStringList& texts)
{
    const QDateTime now = Clock::Now();
    return TQXFile::AppendLogLine(QXFile->GetDateFolder(now) + QStringLiteral("statistics.dat"), now, texts);
}
