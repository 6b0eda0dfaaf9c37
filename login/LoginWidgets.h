#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// The login page's painted parts.

// The scrolled page: dark blue down to the block's top, white below it.
class LoginPage : public QWidget {
public:
    explicit LoginPage(QWidget* parent);
    void SetBandHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bandHeight = 0;
};

// A plain fill, with its colour's alpha (the busy overlay's veil, the welcome overlay's dark background).
class Shade : public QWidget {
public:
    Shade(QWidget* parent, QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour;
};

// The busy indicator: an arc that turns while the widget is enabled.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer turn;
    int angle = 0;
};

// The welcome callout: a white panel with a dark blue top bar, pointing up at the box above it.
class CalloutPanel : public QWidget {
public:
    explicit CalloutPanel(QWidget* parent);
    static constexpr int PointerHeight = 10;
    static constexpr int BarHeight = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The close mark of the callout's top bar ("stoptoolbutton": a cross in a ring); it takes no clicks.
class CloseMark : public QWidget {
public:
    explicit CloseMark(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
