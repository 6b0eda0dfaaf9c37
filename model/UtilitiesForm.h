#pragma once
#include <QObject>

// Shared helpers of the screens.
class TUtilities : public QObject {
    Q_OBJECT
public:
    explicit TUtilities(QObject* parent = nullptr);
};

extern TUtilities* Utilities;
