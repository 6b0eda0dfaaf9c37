/*
 * Declares the feedback form and the global pointer that reaches it.
 */
#pragma once
#include <QWidget>

// The feedback form.
class TFeedback : public QWidget {
    Q_OBJECT
public:
    explicit TFeedback(QWidget* parent = nullptr);
};

extern TFeedback* Feedback;
