#pragma once
#include <QRect>
#include <QSize>

// Where the login page's controls stand for a form size. The page is a dark blue band over a centred block
// (logo, user-name row, password row, button) and a help line at the bottom. The resize rules move the
// block down when its top would leave the form and shrink it while it runs into the help line; they work
// on these numbers only, so they end after a bounded number of steps for any form size.
struct LoginLayout {
    static constexpr int DesignMainHeight = 311;
    static constexpr int DesignBottomMargin = 200;
    // Rows and boxes are taller than the tablet design so that a finger meets the boxes.
    static constexpr int RowHeight = 60;
    static constexpr int BoxHeight = 40;
    static constexpr int ButtonHeight = 42;
    static constexpr int DesignButtonMargin = 10;
    // The space between the password box and the button at the design size.
    static constexpr int ButtonGap = 20;
    static constexpr int HelpLineHeight = 40;
    static constexpr int MinimumLogoHeight = 50;

    int mainBottomMargin = DesignBottomMargin;
    int mainHeight = DesignMainHeight;
    int passwordHeight = RowHeight;
    int buttonBottomMargin = DesignButtonMargin;
    int rowWidth = 300;
    int buttonWidth = 200;

    // The resize rules, in order: restore, move down, shrink (and close up a block too short for its
    // logo), then the widths.
    void Resize(QSize form);

    // Rectangles in page coordinates for a form of the given size.
    QRect Main(QSize form) const;
    QRect Logo(QSize form) const;
    QRect UserRow(QSize form) const;
    QRect UserLabel(QSize form) const;
    QRect UserBox(QSize form) const;
    QRect PasswordRow(QSize form) const;
    QRect PasswordLabel(QSize form) const;
    QRect PasswordBox(QSize form) const;
    QRect Button(QSize form) const;
    QRect HelpLine(QSize form) const;

    // The welcome panel's place: its width is the overlay's less 30, at most 300, centred, its top at the
    // bottom of the user-name row, its height the given content height.
    static QRect InfoPanel(QSize overlay, int userRowBottom, int contentHeight);

private:
    int MainTop(QSize form) const;
    int LogoHeight() const;
};

// The keyboard rules of the login page. Control rectangles are in page coordinates, the keyboard in form
// coordinates; a rectangle's bottom is its top plus its height.
namespace LoginKeyboard {
// How far the page scrolls so that the control stands above the keyboard; 0 when it is clear of it.
int Lift(const QRect& control, const QRect& keyboard);
// The scrollable height of the page: at least twice the client height less the keyboard's top while the
// page is lifted for a keyboard whose top is inside the form.
int ContentHeight(int clientHeight, bool scrolledForKeyboard, const QRect& keyboard);
} // namespace LoginKeyboard
