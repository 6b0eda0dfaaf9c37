/*
 * Declares the placeholder events screen and the global pointer that reaches it.
 */
#pragma once
#include <QWidget>

// The events screen.
class TEvents : public QWidget {
    Q_OBJECT
public:
    explicit TEvents(QWidget* parent = nullptr);
};

extern TEvents* Events;
