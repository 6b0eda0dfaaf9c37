#pragma once
#include "platform/ProgressTarget.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

// Progress shown on a label and a bar, either of which may be null or go away meanwhile.
class WidgetProgress : public ProgressTarget {
public:
    WidgetProgress(QLabel* label, QProgressBar* bar)
        : label(label)
        , bar(bar)
    {
    }
    void SetText(const QString& text) override
    {
        if (label)
            label->setText(text);
    }
    void SetMaximum(int maximum) override
    {
        if (bar)
            bar->setMaximum(maximum);
    }
    void SetValue(int value) override
    {
        if (bar)
            bar->setValue(value);
    }

private:
    QPointer<QLabel> label;
    QPointer<QProgressBar> bar;
};
