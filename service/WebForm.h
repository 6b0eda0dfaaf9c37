#pragma once
#include <QObject>

// The only client of the results service.
class TQXWeb : public QObject {
    Q_OBJECT
public:
    explicit TQXWeb(QObject* parent = nullptr);
};

extern TQXWeb* QXWeb;
