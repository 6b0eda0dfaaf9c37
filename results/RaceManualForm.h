#pragma once
#include <QWidget>

// The manual results screen.
class TRaceManual : public QWidget {
    Q_OBJECT
public:
    explicit TRaceManual(QWidget* parent = nullptr);
};

extern TRaceManual* RaceManual;
