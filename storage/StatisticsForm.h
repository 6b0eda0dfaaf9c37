#pragma once
#include <QDateTime>
#include <QObject>
#include <QStringList>

// The usage log "statistics.dat" in the present day's folder: one appended line per entry, never read
// back. A failure to write is returned, never raised: logging never stops the work that logs.
class TStatistics : public QObject {
    Q_OBJECT
public:
    explicit TStatistics(QObject* parent = nullptr);
    bool Log(const QString& text);
    bool LogLines(const QStringList& texts);
};

extern TStatistics* Statistics;
