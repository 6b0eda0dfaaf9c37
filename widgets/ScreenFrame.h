#pragma once
#include <QKeyEvent>
#include <QPixmap>
#include <QString>

class QWidget;

// Portrait size of the application's screens on the desktop.
inline constexpr int ScreenWidth = 540;
inline constexpr int ScreenHeight = 860;

// The product logo: a lane-striped arc and the name, drawn at 173 by 65.
QPixmap DrawProductLogo();

// The platform's code of the hardware Back key.
inline constexpr int HardwareBackKeyCode = 137;

// Hands a key press to the screen's FormKeyDown with the platform's key codes; true when the handler
// swallowed it by setting the code to 0.
template <class Screen> bool DeliverFormKeyDown(Screen* screen, QKeyEvent* event)
{
    int key = event->key() == Qt::Key_Back ? HardwareBackKeyCode : event->key();
    QChar keyChar = event->text().isEmpty() ? QChar() : event->text().at(0);
    screen->FormKeyDown(key, keyChar, event->modifiers());
    if (key != 0)
        return false;
    event->accept();
    return true;
}
