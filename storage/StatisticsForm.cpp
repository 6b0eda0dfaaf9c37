#include "storage/StatisticsForm.h"

TStatistics* Statistics = nullptr;

TStatistics::TStatistics(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Statistics"));
}

void TStatistics::Log(const QString&) { }
