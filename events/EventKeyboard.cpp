/*
 * Keeps the focused field visible while the on-screen keyboard is up. When the screen is shown it
 * registers as the keyboard's listener; each report of bounds then enlarges and scrolls the box
 * holding the field, and hiding the keyboard undoes this. While the picker is open, a transparent
 * cover lies over its tabs, and a tap on it moves the focus away from the field. The handlers
 * share keyboardBounds, keyboardScrollBox and scrolledForKeyboard.
 */
#include "events/EventForm.h"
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

void TEvents::BuildKeyboardAvoidance()
{
    LayoutDisableSelectEvents->setAttribute(Qt::WA_NoSystemBackground);
    new EventHook(
        LayoutDisableSelectEvents, QEvent::MouseButtonPress, [this] { LayoutDisableSelectEventsClick(); });
    // One screen hears the keyboard at a time: the one shown.
    new EventHook(this, QEvent::Show, [this] {
        VirtualKeyboard::Listen({ [this](const QRect& bounds) { FormVirtualKeyboardShown(bounds); },
            [this] { FormVirtualKeyboardHidden(); } });
    });
}

void TEvents::FormVirtualKeyboardShown(const QRect& bounds)
{
    // The bounds arrive in global coordinates and are converted to this widget's, the system
    // AvoidKeyboard maps the focused field into. They must be set before that call.
    keyboardBounds = QRect(mapFromGlobal(bounds.normalized().topLeft()), bounds.normalized().size());
    AvoidKeyboard();
    LayoutDisableSelectEvents->setGeometry(
        QRect(LayoutSelectEvent->TabControlEventSelect->mapTo(this, QPoint(0, 0)),
            LayoutSelectEvent->TabControlEventSelect->size()));
    // The cover belongs to the picker: over another panel it would swallow that panel's taps.
    if (LayoutSelectEvent->SelectEventShown()) {
        LayoutDisableSelectEvents->show();
        LayoutDisableSelectEvents->raise();
    }
}

// Does nothing when the focus is outside this screen. The e-mail field scrolls the support panel's
// box; any other focused widget is taken to belong to the picker's box.
void TEvents::AvoidKeyboard()
{
    scrolledForKeyboard = false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    keyboardScrollBox = focus == SupportPanel->EditEmail ? SupportPanel->VertScrollBoxBackup
                                                         : LayoutSelectEvent->VertScrollBoxSelectEvents;
    QScrollBar* bar = keyboardScrollBox->verticalScrollBar();
    const KeyboardAvoidance::Scroll scroll = KeyboardAvoidance::Avoid(
        QRect(focus->mapTo(this, QPoint(0, 0)), focus->size()), bar->value(), keyboardBounds);
    if (!scroll.scrolled) {
        RestoreKeyboardScroll();
        return;
    }
    scrolledForKeyboard = true;
    QWidget* content = keyboardScrollBox->widget();
    // The content is made taller before scrolling because a scroll bar limits its value to its
    // range; on short content the new position would otherwise be cut back.
    const int bottom
        = KeyboardAvoidance::ContentBottom(content->height(), scrolledForKeyboard, keyboardBounds, height());
    content->setMinimumHeight(bottom);
    content->resize(content->width(), bottom);
    bar->setValue(scroll.viewportTop);
}

// Returns the box to the top and its content to the viewport's size, dropping the minimum height
// set for the keyboard. Clearing the pointer makes a repeated call harmless.
void TEvents::RestoreKeyboardScroll()
{
    if (!keyboardScrollBox)
        return;
    keyboardScrollBox->verticalScrollBar()->setValue(0);
    keyboardScrollBox->widget()->setMinimumHeight(0);
    keyboardScrollBox->widget()->resize(keyboardScrollBox->viewport()->size());
    keyboardScrollBox = nullptr;
}

void TEvents::FormVirtualKeyboardHidden()
{
    keyboardBounds = QRect();
    scrolledForKeyboard = false;
    RestoreKeyboardScroll();
    LayoutDisableSelectEvents->hide();
}

void TEvents::LayoutDisableSelectEventsClick()
{
    // Giving the button the focus takes it from the edit field, so the tap ends text entry without
    // reaching the tabs under the cover.
    LayoutSelectEvent->ButtonConfirmEventSelect->setFocus(Qt::OtherFocusReason);
}
