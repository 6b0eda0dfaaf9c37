#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// The screens replace each other in one place, as on a tablet: a screen that is shown takes the size and
// position of the one it replaces, and resizing or moving a screen in view takes the others with it (a
// hidden one follows at its next show). The first screen shown keeps its own size and the place the window
// system gives it; so does a screen that the program itself moved or resized while it was hidden, and the
// others follow it.
class ScreenPlace : public QObject {
public:
    explicit ScreenPlace(QObject* parent = nullptr);

    void Add(QWidget* screen);
    // Bounds the size of every screen not yet shown to the room, so that the first one shown, which keeps
    // its own size, fits the display; once the window system has framed that screen, its frame is kept
    // inside the room as well.
    void FitInto(const QRect& room);
    // The screen in view: the last one shown that is still visible; null when none is.
    QWidget* Current() const;
    // Invalid until a screen has been shown.
    QRect Place() const { return place; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakePlace(QWidget* screen);
    void Follow(QWidget* moved);
    void KeepFrameInRoom(QWidget* screen);

    QList<QPointer<QWidget>> screens;
    QPointer<QWidget> current;
    QHash<const QWidget*, QRect> geometryAtHide;
    QRect place;
    // The display's room, until the first framed screen has been kept inside it; after that the official
    // places the window where they like.
    QRect room;
    bool applying = false;
};
