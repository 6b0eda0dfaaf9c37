#pragma once
#include <QLineEdit>

// A result edit that keeps the fixed shape of ResultShape: it takes only digits, "." and ":", re-shapes
// every change, and keeps exactly one digit selected so that typing overwrites it and never a separator.
// Backspace and Delete put "0" in the selected digit (Backspace then steps left) instead of shifting the
// digits after it; a typed "." or ":" closes the part before it (ResultShape::TypeSeparator). Typed() reports
// each change by the official with the shaped text; SetShapedText does not.
class FixedShapeEdit : public QLineEdit {
    Q_OBJECT
public:
    FixedShapeEdit(bool minutesSeconds, QWidget* parent = nullptr);

    bool MinutesSeconds() const { return minutesSeconds; }
    void SetShapedText(const QString& text);
    // Selects the digit that typing at the caret overwrites; nothing at the end of the text.
    void SelectOverwrite();

Q_SIGNALS:
    void Typed(const QString& shaped);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void Edited(const QString& text);
    void ZeroSelectedDigit(bool stepLeft);
    void SelectDigit(int position);

    bool minutesSeconds;
    bool shaping = false;
};
