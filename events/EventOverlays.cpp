/*
 * Handles the events screen's return to the front and its nominations panel: on gaining
 * activation, changeEvent has FormActivate clear the minimized and maximized states.
 */
#include "events/EventForm.h"
#include "events/ManualNominationsPanel.h"
#include "events/SelectionBar.h"
#include "widgets/ScreenNavigation.h"

#include <QEvent>

void TEvents::ButtonManualNominationsClick()
{
    LayoutManualNominations->ShowManualNominations();
}

void TEvents::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEvents::FormActivate()
{
    for (QWidget* form : { ScreenNavigation::Splash(), static_cast<QWidget*>(this) })
        if (form)
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void TEvents::TimerMakeSureSummaryIsVisibleTimer()
{
    if (isVisible())
        LayoutSelection->ShowAgainIfCollapsed();
}
