#pragma once
#include "model/ui/UtilitiesUi.h"

#include <QColor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <functional>
#include <initializer_list>

// Small helpers of the events screen's picker, menu and overlays.
namespace EventScreenWidgets {
inline const QColor DarkBlue { 0x15, 0x63, 0x9C };
inline const QColor Placeholder { 0x6D, 0xAE, 0xE8 };

// The screen's layers and their parts as one list of widgets, whatever class each is.
using WidgetList = std::initializer_list<QWidget*>;
// The page and a page that slides in over it move together, over this time.
constexpr int SlideMs = 300;

inline void SetTextColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    control->setPalette(palette);
}

// The text colour of a label alone; its palette's button roles keep what they had.
inline void SetLabelTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

using UtilitiesUi::SetFontSize;

inline int TextWidth(const QLabel* label)
{
    // As the label lays its text out, which may run a pixel past the text's advance.
    return label->sizeHint().width();
}

inline QLabel* Label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Runs a handler on the watched object's events of one type; the event goes on as usual.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, QEvent::Type type, std::function<void()> handler)
        : QObject(watched)
        , type(type)
        , handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    QEvent::Type Type() const { return type; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type)
            handler();
        return false;
    }

private:
    QEvent::Type type;
    std::function<void()> handler;
};

// A panel of the colour under the layer's other content, kept the size of the layer.
inline QWidget* Shade(QWidget* layer, const char* name, const QString& colour)
{
    auto* shade = new QWidget(layer);
    shade->setObjectName(QLatin1String(name));
    shade->setAttribute(Qt::WA_StyledBackground);
    shade->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(QLatin1String(name), colour));
    new EventHook(layer, QEvent::Resize, [layer, shade] { shade->setGeometry(layer->rect()); });
    return shade;
}

inline QGraphicsOpacityEffect* Opacity(QWidget* layer)
{
    auto* effect = new QGraphicsOpacityEffect(layer);
    layer->setGraphicsEffect(effect);
    return effect;
}

// Keeps a panel centred in its layer, dropped by an offset from its place.
inline void PlaceCentred(QWidget* panel, int drop)
{
    const QWidget* layer = panel->parentWidget();
    panel->move((layer->width() - panel->width()) / 2, (layer->height() - panel->height()) / 2 + drop);
}
} // namespace EventScreenWidgets
