/*
 * Builds the text of a result edit from the string of keys typed, not by editing at the caret.
 * Keyboard and input method both lead through TypeKeys to ShowKeys, which takes the new keys over
 * only if ResultShape::Entered can shape them. Text changed by the line edit itself arrives in
 * Edited and is reshaped there. After each path `keys` has to match the text shown, because the
 * next key is added to it.
 */
#include "manual/FixedShapeEdit.h"

#include "manual/ResultShape.h"
#include "widgets/Animate.h"

#include <QKeyEvent>

namespace {
constexpr int RefusedFlashMs = 400;
}

FixedShapeEdit::FixedShapeEdit(bool minutes, QWidget* parent)
    : QLineEdit(parent)
    , minutesSeconds(minutes)
{
    // setText() does not emit textEdited(), so setting the text from code does not lead into
    // Edited.
    QLineEdit::setText(ResultShape::Empty(minutesSeconds));
    // Paste, cut and undo still reach the text through the line edit; the result is put back in shape.
    connect(this, &QLineEdit::textEdited, this, &FixedShapeEdit::Edited);
}

void FixedShapeEdit::SetShapedText(const QString& text)
{
    const QString shaped = ResultShape::Shape(text, minutesSeconds);
    // An entry under way must survive here: a Typed() handler may hand the same text straight
    // back, and StartEntry would make the next key replace it all.
    if (shaped == QLineEdit::text())
        return;
    QLineEdit::setText(shaped);
    StartEntry();
}

void FixedShapeEdit::StartEntry()
{
    keys = ResultShape::KeysOf(text());
    fresh = true;
    if (hasFocus())
        selectAll();
}

void FixedShapeEdit::ShowKeys(const QString& newKeys)
{
    const auto shaped = ResultShape::Entered(newKeys, minutesSeconds);
    if (!shaped) {
        FlashRefused();
        return;
    }
    keys = newKeys;
    fresh = false;
    // Compared before setText() changes the text. Typed() comes last, when keys and text already
    // agree, because its handler may call SetShapedText.
    const bool changed = *shaped != text();
    QLineEdit::setText(*shaped);
    setCursorPosition(static_cast<int>(shaped->size()));
    if (changed)
        Q_EMIT Typed(*shaped);
}

// Characters before a refused one stay taken. The first one taken clears `fresh`, so the rest are
// added to it.
void FixedShapeEdit::TypeKeys(const QString& typed)
{
    for (QChar c : typed) {
        if (!ResultShape::Accepts(c)) {
            FlashRefused();
            return;
        }
        ShowKeys((fresh ? QString() : keys) + c);
    }
}

void FixedShapeEdit::Edited(const QString& text)
{
    const QString shaped = ResultShape::Shape(text, minutesSeconds);
    if (shaped != text)
        QLineEdit::setText(shaped);
    keys = ResultShape::KeysOf(shaped);
    fresh = false;
    setCursorPosition(static_cast<int>(shaped.size()));
    Q_EMIT Typed(shaped);
}

void FixedShapeEdit::FlashRefused()
{
    Q_EMIT Refused();
    // During a flash the palette already holds red, so the normal colour is noted only when none
    // is running.
    if (!refusedFlash)
        textColour = palette().color(QPalette::Text);
    Animate::Stop(refusedFlash);
    const auto paint = [this](const QColor& colour) {
        QPalette p = palette();
        p.setColor(QPalette::Text, colour);
        setPalette(p);
    };
    paint(Qt::red);
    refusedFlash = Animate::Tween(
        this, 0, 1, RefusedFlashMs, QEasingCurve::Linear, [](qreal) {}, [this, paint] { paint(textColour); });
}

void FixedShapeEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        ShowKeys(keys.chopped(keys.isEmpty() ? 0 : 1));
        return;
    case Qt::Key_Delete:
        ShowKeys(QString());
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The caret does not decide where digits go.
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Ctrl combinations such as paste go on to the line edit, whose change comes back through
    // Edited.
    if (!typed.isEmpty() && typed.front().isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        TypeKeys(typed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FixedShapeEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // An on-screen keyboard commits its keys here; nothing is composed in a result.
    const QString typed = event->commitString();
    event->accept();
    if (!typed.isEmpty())
        TypeKeys(typed);
}

void FixedShapeEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The focus coming back from a question or a popup goes on with the entry under way.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        StartEntry();
}

void FixedShapeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    StartEntry();
}
