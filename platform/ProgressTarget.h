#pragma once
#include <QString>

// Where a long operation shows its progress: a step text and a bar. The widget side implements it over a
// label and a progress bar; either may be absent.
class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual void SetText(const QString& text) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetValue(int value) = 0;
};
