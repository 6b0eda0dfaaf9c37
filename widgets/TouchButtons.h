#pragma once
#include "widgets/TapAreas.h"

#include <QCheckBox>
#include <QRadioButton>

class QComboBox;

// A check box and a radio button that a finger can hit: a tap anywhere on the widget counts, not only on
// the small box and its text, and the box is drawn large enough to see what is ticked.
// A long caption wraps onto more lines rather than being cut.
class TouchCheckBox : public QCheckBox, public TapAreaSource {
public:
    TouchCheckBox(const QString& text, QWidget* parent);
    QList<QRect> TapAreas() const override { return { rect() }; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CaptionRect(int width, int height) const;
};

// The radio button has no text: its circle sits in the middle of a 44 px square.
class TouchRadioButton : public QRadioButton, public TapAreaSource {
public:
    explicit TouchRadioButton(QWidget* parent);
    QList<QRect> TapAreas() const override { return { rect() }; }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Gives a combo box's popup list rows a finger can hit, and keeps the list inside the combo box's window.
void UseFingerRows(QComboBox* combo);
