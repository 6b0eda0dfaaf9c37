#pragma once
#include <QWidget>

// The audit log and its day viewer.
class TQXLog : public QWidget {
    Q_OBJECT
public:
    explicit TQXLog(QWidget* parent = nullptr);
};

extern TQXLog* QXLog;
