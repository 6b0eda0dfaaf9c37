#pragma once
#include <QWidget>

// The results screen.
class TRace : public QWidget {
    Q_OBJECT
public:
    explicit TRace(QWidget* parent = nullptr);
    // Saves the screen's rows to their result files.
    void SaveResults();
};

extern TRace* Race;
