#pragma once
#include "platform/ProgressTarget.h"

#include <QFont>
#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QPixmap;
class QProgressBar;
class QWidget;

// The widget side of TUtilities. A text control is a QLabel or a QAbstractButton; anything else is left
// alone by the fitting helpers.
namespace UtilitiesUi {
// Lowers the control's font size in steps of 0.5 until its text fits the control's height (first) and
// width, never below about 1.2. A text that fits keeps its size.
void FitText(QWidget* control, bool fitToWidth, bool fitToHeight);
void FitTextToWidth(QWidget* control);
// The font lowered as FitText lowers a control's, for a text painted into this width.
QFont FontFittingWidth(QFont font, const QString& text, qreal width);
// Sets the control's font to this point size.
void SetFontSize(QWidget* control, qreal size);
// Sets the control's font to this point size, then fits its text as FitText does.
void SetFittedFontSize(QWidget* control, qreal size, bool fitToWidth, bool fitToHeight);
// Fits the control's text again from this point size whenever the control is resized: a text fitted
// before the control has its laid-out size (hidden, or in a bar still opening) keeps the size that fitted
// no room at all.
void KeepFitted(QWidget* control, qreal size, bool fitToWidth, bool fitToHeight);
// A list row's text: font size 12, then lowered in steps of 0.5 until it fits the label's width, never
// below about 1.5.
void FitListItemText(QLabel* item);
// The font FitListItemText gives a row's text of this width.
QFont ListItemFont(QFont font, const QString& text, qreal width);

void ShowProgressText(QLabel* label, QProgressBar* bar, const QString& text);
void ShowProgressCount(QLabel* label, QProgressBar* bar, const QString& text, int count, int position);

// Every label below the root, at any depth, takes dark blue text from its own palette.
void ApplyLabelTheme(QWidget* root);

// Both keep the item whose text was selected before, otherwise select the first.
void FillHeatTypeCombo(QComboBox* combo);
void FillDivisionCombo(QComboBox* combo);

// Ten small rotated pieces burst from (x, y) of the form and fade; the overlay that paints them goes away
// when they end. Returns the overlay.
QWidget* PlayCelebration(QWidget* form, int x, int y);

// The screens' background picture, tiled: light blue with faint white stripes.
QPixmap BackgroundTile();
} // namespace UtilitiesUi

// Progress on a label (font size 12, fitted to its width) and a bar; either may be null or go away.
class FittedProgress : public ProgressTarget {
public:
    FittedProgress(QLabel* label, QProgressBar* bar);
    void SetText(const QString& text) override;
    void SetMaximum(int maximum) override;
    void SetValue(int value) override;

private:
    QPointer<QLabel> label;
    QPointer<QProgressBar> bar;
};
