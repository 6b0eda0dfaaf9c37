#pragma once
#include <QLineEdit>
#include <QPointer>

class QVariantAnimation;

// A result edit that keeps the fixed shape of ResultShape. Entering it (a tap anywhere on it, Tab, the
// keyboard bar) starts a new entry: the text is selected and the first key typed replaces it, and the keys
// that follow are read as officials type results (ResultShape::Entered), so where the edit was tapped
// never changes the value typed. Backspace takes back the last key, Delete empties the edit; a key that
// does not fit the shape changes nothing and the text flashes. Typed() reports each change by the official
// with the shaped text; SetShapedText does not.
class FixedShapeEdit : public QLineEdit {
    Q_OBJECT
public:
    FixedShapeEdit(bool minutesSeconds, QWidget* parent = nullptr);

    bool MinutesSeconds() const { return minutesSeconds; }
    void SetShapedText(const QString& text);

Q_SIGNALS:
    void Typed(const QString& shaped);
    // A key did not fit the shape and was not taken.
    void Refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void StartEntry();
    void TypeKeys(const QString& typed);
    void ShowKeys(const QString& newKeys);
    void Edited(const QString& text);
    void FlashRefused();

    bool minutesSeconds;
    // The keys of the entry under way; `fresh` while none was typed since the edit was entered, when they
    // stand for the text shown and the next key starts again.
    QString keys;
    bool fresh = true;
    QPointer<QVariantAnimation> refusedFlash;
    QColor textColour;
};
