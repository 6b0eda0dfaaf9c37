#pragma once
#include <QPixmap>
#include <QString>

class QWidget;

// Portrait size of the application's screens on the desktop.
inline constexpr int ScreenWidth = 540;
inline constexpr int ScreenHeight = 860;

// A screen whose content comes in a later build: the title bar and a line saying so.
void BuildPlaceholderScreen(QWidget* screen, const QString& title, const QString& note);

// The product logo: a lane-striped arc and the name, drawn at 173 by 65.
QPixmap DrawProductLogo();
