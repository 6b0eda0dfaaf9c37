#pragma once
#include <QObject>

// The usage log "statistics.dat".
class TStatistics : public QObject {
    Q_OBJECT
public:
    explicit TStatistics(QObject* parent = nullptr);
    void Log(const QString& text);
};

extern TStatistics* Statistics;
