/*
 * Lays out a placeholder screen: a fixed title bar above a centred, wrapping note. Layout and
 * labels are children of the screen and are deleted with it.
 */
#include "app/ScreenFrame.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

void BuildPlaceholderScreen(QWidget* screen, const QString& title, const QString& note)
{
    screen->setWindowTitle(QStringLiteral("Kelvaro"));
    screen->resize(ScreenWidth, ScreenHeight);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QLabel(title, screen);
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(56);
    layout->addWidget(bar);
    auto* text = new QLabel(note, screen);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The stretch gives the note the height left under the 56-pixel bar.
    layout->addWidget(text, 1);
}
