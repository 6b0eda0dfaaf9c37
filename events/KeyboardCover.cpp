/*
 * Keeps the focused field in sight while the virtual keyboard is up and shields the picker's lists
 * from taps. Showing the screen registers the two keyboard callbacks; the shown one stores the
 * bounds, scrolls and lays the cover, and the hidden one undoes all of it. keyboardScrollBox
 * remembers which area was stretched, so that the restore touches that one alone.
 */
#include "events/KeyboardCover.h"

#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "platform/VirtualKeyboard.h"
#include "support/SupportPanel.h"
#include "widgets/KeyboardAvoidance.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

using namespace EventScreenWidgets;

KeyboardCover::KeyboardCover(QWidget* screen, EventPicker* picker)
    : QWidget(screen)
    , screen(screen)
    , picker(picker)
{
    setObjectName(QStringLiteral("LayoutDisableSelectEvents"));
    hide();
    setAttribute(Qt::WA_NoSystemBackground);
    new EventHook(this, QEvent::MouseButtonPress, [this] { LayoutDisableSelectEventsClick(); });
    // One screen hears the keyboard at a time: the one shown.
    new EventHook(screen, QEvent::Show, [this] {
        VirtualKeyboard::Listen({ [this](const QRect& bounds) { FormVirtualKeyboardShown(bounds); },
            [this] { FormVirtualKeyboardHidden(); } });
    });
}

void KeyboardCover::FormVirtualKeyboardShown(const QRect& bounds)
{
    // Normalized first, so that topLeft is the real corner, then moved to the screen widget's
    // coordinates, in which the focused field is measured too.
    keyboardBounds = QRect(screen->mapFromGlobal(bounds.normalized().topLeft()), bounds.normalized().size());
    AvoidKeyboard();
    setGeometry(QRect(
        picker->TabControlEventSelect->mapTo(screen, QPoint(0, 0)), picker->TabControlEventSelect->size()));
    // The cover belongs to the picker: over another panel it would swallow that panel's taps.
    if (picker->SelectEventShown()) {
        show();
        raise();
    }
}

void KeyboardCover::AvoidKeyboard()
{
    scrolledForKeyboard = false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !screen->isAncestorOf(focus))
        return;
    // The backup e-mail field scrolls its own panel; any other field on the screen scrolls the
    // picker. SetSupportPanel must have been called by now.
    keyboardScrollBox = focus == supportPanel->EditEmail ? supportPanel->VertScrollBoxBackup
                                                         : picker->VertScrollBoxSelectEvents;
    QScrollBar* bar = keyboardScrollBox->verticalScrollBar();
    const KeyboardAvoidance::Scroll scroll = KeyboardAvoidance::Avoid(
        QRect(focus->mapTo(screen, QPoint(0, 0)), focus->size()), bar->value(), keyboardBounds);
    if (!scroll.scrolled) {
        RestoreKeyboardScroll();
        return;
    }
    scrolledForKeyboard = true;
    QWidget* content = keyboardScrollBox->widget();
    const int bottom = KeyboardAvoidance::ContentBottom(
        content->height(), scrolledForKeyboard, keyboardBounds, screen->height());
    // The content grows before the bar moves, because a scroll bar clamps a value to its present
    // range.
    content->setMinimumHeight(bottom);
    content->resize(content->width(), bottom);
    bar->setValue(scroll.viewportTop);
}

void KeyboardCover::RestoreKeyboardScroll()
{
    if (!keyboardScrollBox)
        return;
    // Goes back to the top, not to the position held before the keyboard came. Clearing the
    // pointer at the end makes a second call do nothing.
    keyboardScrollBox->verticalScrollBar()->setValue(0);
    keyboardScrollBox->widget()->setMinimumHeight(0);
    keyboardScrollBox->widget()->resize(keyboardScrollBox->viewport()->size());
    keyboardScrollBox = nullptr;
}

void KeyboardCover::FormVirtualKeyboardHidden()
{
    keyboardBounds = QRect();
    scrolledForKeyboard = false;
    RestoreKeyboardScroll();
    hide();
}

void KeyboardCover::LayoutDisableSelectEventsClick()
{
    picker->ButtonConfirmEventSelect->setFocus(Qt::OtherFocusReason);
}
