#include "manual/FixedShapeEdit.h"

#include "manual/ResultShape.h"

#include <QKeyEvent>

FixedShapeEdit::FixedShapeEdit(bool minutes, QWidget* parent)
    : QLineEdit(parent)
    , minutesSeconds(minutes)
{
    QLineEdit::setText(ResultShape::Empty(minutesSeconds));
    connect(this, &QLineEdit::textEdited, this, &FixedShapeEdit::Edited);
}

void FixedShapeEdit::SetShapedText(const QString& text)
{
    const QString shaped = ResultShape::Shape(text, minutesSeconds);
    if (shaped == QLineEdit::text())
        return;
    const bool focused = hasFocus();
    const int start = selectionStart() >= 0 ? selectionStart() : cursorPosition();
    QLineEdit::setText(shaped);
    if (focused)
        SelectDigit(start);
}

void FixedShapeEdit::Edited(const QString& text)
{
    if (shaping)
        return;
    const int caret = cursorPosition();
    const QString shaped = ResultShape::Shape(text, minutesSeconds);
    if (shaped != text) {
        shaping = true;
        QLineEdit::setText(shaped);
        setCursorPosition(std::min<int>(caret, shaped.size()));
        shaping = false;
    }
    Q_EMIT Typed(shaped);
}

void FixedShapeEdit::SelectDigit(int position)
{
    const int length = static_cast<int>(text().size());
    const int start = ResultShape::OverwriteStart(position, length);
    if (start >= length)
        setCursorPosition(length);
    else
        setSelection(start, 1);
}

void FixedShapeEdit::SelectOverwrite()
{
    if (selectedText().size() == 1 && !ResultShape::IsSeparator(selectionStart(), text().size()))
        return;
    SelectDigit(selectionStart() >= 0 ? selectionStart() : cursorPosition());
}

void FixedShapeEdit::ZeroSelectedDigit(bool stepLeft)
{
    const int length = static_cast<int>(text().size());
    int position = selectionStart() >= 0 ? selectionStart() : cursorPosition();
    if (position >= length)
        position = ResultShape::PreviousDigit(length, length);
    QString zeroed = text();
    if (position >= 0 && position < length && !ResultShape::IsSeparator(position, length))
        zeroed[position] = QLatin1Char('0');
    if (zeroed != text()) {
        QLineEdit::setText(zeroed);
        Q_EMIT Typed(zeroed);
    }
    setSelection(stepLeft ? ResultShape::PreviousDigit(position, length) : position, 1);
}

void FixedShapeEdit::keyPressEvent(QKeyEvent* event)
{
    const int length = static_cast<int>(text().size());
    const int position = selectionStart() >= 0 ? selectionStart() : cursorPosition();
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        ZeroSelectedDigit(event->key() == Qt::Key_Backspace);
        return;
    case Qt::Key_Left:
        setSelection(ResultShape::PreviousDigit(std::min(position, length), length), 1);
        return;
    case Qt::Key_Right:
        setSelection(ResultShape::NextDigit(position, length), 1);
        return;
    case Qt::Key_Home:
        SelectDigit(0);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && (typed.front() == QLatin1Char('.') || typed.front() == QLatin1Char(':'))) {
        if (const auto closed
            = ResultShape::TypeSeparator(text(), std::min(position, length), typed.front())) {
            QLineEdit::setText(closed->text);
            SelectDigit(closed->caret);
            Q_EMIT Typed(closed->text);
        }
        return;
    }
    if (!typed.isEmpty() && typed.front().isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        for (QChar c : typed)
            if (!ResultShape::Accepts(c))
                return;
    }
    QLineEdit::keyPressEvent(event);
    SelectOverwrite();
}

void FixedShapeEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    SelectOverwrite();
}

void FixedShapeEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Entering the edit starts at its first digit, whatever the platform selects on focus.
    SelectDigit(0);
}

void FixedShapeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    SelectOverwrite();
}
