/*
 * Shows a form as a modal panel inside a screen rather than in a window of its own. A dimming
 * layer, a child of the screen, adopts the form, centres it and filters the application's events
 * so that input for the rest of that window is dropped. Hiding or destroying the form ends this:
 * the layer removes its application filter and hides, but stays with the screen to be used again
 * by the next Show.
 */
#include "widgets/ModalPanel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {
const char* const DimmerName = "ModalPanelDimmer";
constexpr int Margin = 20;

class DimmingLayer : public QWidget {
public:
    explicit DimmingLayer(QWidget* screen)
        : QWidget(screen)
    {
        setObjectName(QLatin1String(DimmerName));
        // Taps on the dimmed screen end here instead of reaching the controls under it.
        setAttribute(Qt::WA_NoMousePropagation);
        // The layer is in no layout, so it follows the screen's size by watching its resize
        // events.
        screen->installEventFilter(this);
    }

    void Hold(QWidget* form, QSize wanted)
    {
        // The old form's Hide event must no longer reach this layer, or hiding it later would
        // release the new form.
        if (panel && panel != form)
            panel->removeEventFilter(this);
        panel = form;
        size = wanted;
        if (form->parentWidget() != this)
            form->setParent(this);
        form->installEventFilter(this);
        // Showing the same form again adds no second connection.
        connect(form, &QObject::destroyed, this, &DimmingLayer::Release, Qt::UniqueConnection);
        Place();
        show();
        raise();
        form->show();
        // Keys meant for a control of the screen would still reach it: the focus leaves the screen.
        if (QWidget* focus = QApplication::focusWidget();
            focus && focus->window() == window() && !isAncestorOf(focus))
            focus->clearFocus();
        // Installed on the application, the filter sees events before their receivers do.
        // Installing it again does not add it twice, so the single removal in Release is enough.
        qApp->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            Place();
        } else if (watched == panel && event->type() == QEvent::Hide) {
            Release();
        } else if (IsInput(event->type())) {
            // Keys and taps for the dimmed screen go nowhere; other windows (a message box) take theirs.
            auto* widget = qobject_cast<QWidget*>(watched);
            // Returning true swallows the event. The layer, the form and its controls are let
            // through, and so are receivers that are not widgets.
            if (widget && widget->window() == window() && widget != this && !isAncestorOf(widget))
                return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }

    void Place()
    {
        setGeometry(parentWidget()->rect());
        if (!panel)
            return;
        const QSize room = rect().size() - QSize(2 * Margin, 2 * Margin);
        // On a 400 by 300 screen the room is 360 by 260, so a wanted 500 by 200 becomes 360 by
        // 200. The lower bound of 1 keeps the size valid on a screen smaller than the margins. The
        // wanted size is kept unchanged, so the form grows back when the screen does.
        const QSize fitted = size.boundedTo(room).expandedTo(QSize(1, 1));
        QRect placed(QPoint(0, 0), fitted);
        placed.moveCenter(rect().center());
        panel->setGeometry(placed);
    }

    void Release()
    {
        qApp->removeEventFilter(this);
        hide();
    }

    QPointer<QWidget> panel;
    QSize size;
};
} // namespace

void ModalPanel::Show(QWidget* panel, QWidget* screen, QSize size)
{
    // Looking only among direct children gives each screen its own layer and ignores one that
    // belongs to a nested screen.
    auto* dimmer = screen->findChild<DimmingLayer*>(QLatin1String(DimmerName), Qt::FindDirectChildrenOnly);
    if (!dimmer)
        dimmer = new DimmingLayer(screen);
    dimmer->Hold(panel, size);
}

QWidget* ModalPanel::Dimmer(const QWidget* screen)
{
    QWidget* dimmer = screen
        ? screen->findChild<QWidget*>(QLatin1String(DimmerName), Qt::FindDirectChildrenOnly)
        : nullptr;
    // A layer left over from an earlier panel is hidden, not deleted, so finding it does not yet
    // mean that a panel is up.
    return dimmer && !dimmer->isHidden() ? dimmer : nullptr;
}
