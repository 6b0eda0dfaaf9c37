#include "events/EventForm.h"
#include "events/ManualNominationsPanel.h"
#include "widgets/ScreenNavigation.h"

#include <QEvent>

void TEvents::ButtonManualNominationsClick()
{
    LayoutManualNominations->ShowManualNominations();
}

void TEvents::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEvents::FormActivate()
{
    for (QWidget* form : { ScreenNavigation::Splash(), static_cast<QWidget*>(this) })
        if (form)
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

// A bar left collapsed by an animation cut short comes back; one tick's grace lets a running show finish.
void TEvents::TimerMakeSureSummaryIsVisibleTimer()
{
    if (!isVisible() || !selectionBarShown || (!LayoutSelection->isHidden() && LayoutSelection->height() > 1))
        return;
    if (!selectionBarRecheck) {
        selectionBarRecheck = true;
        return;
    }
    ShowSelectionBar();
}
