/*
 * Declares the placeholder login screen and the global pointer that reaches it.
 */
#pragma once
#include <QWidget>

// The login screen.
class TMain : public QWidget {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
};

extern TMain* Main;
