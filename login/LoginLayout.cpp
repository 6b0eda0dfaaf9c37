/*
 * Computes the login page's rectangles from the form size and the few numbers that Resize leaves
 * in the struct. Resize has to run for a form size before the rectangle methods are asked about
 * it, since it changes the margins, heights and widths they read. Those methods build on one
 * another: the block gives the password row, that gives the user row, and the rows give their
 * labels and boxes. The keyboard functions at the end keep no state; one gives the scroll
 * distance, the other the page height that makes it reachable.
 */
#include "login/LoginLayout.h"

#include <algorithm>

int LoginLayout::MainTop(QSize form) const
{
    // Centred in the form less the block's bottom margin.
    return (form.height() - mainBottomMargin - mainHeight) / 2;
}

int LoginLayout::LogoHeight() const
{
    // At the design size 311 - 10 - 42 - 20 - 60 - 60 leaves 119 for the logo.
    return mainHeight - DesignButtonMargin - ButtonHeight - ButtonGap - passwordHeight - RowHeight;
}

void LoginLayout::Resize(QSize form)
{
    const int height = form.height();
    // The block's top is the logo's top; compared doubled so that odd sizes round no way.
    const auto doubledTop = [&] { return height - mainBottomMargin - mainHeight; };
    // A block shrunk for a small form gets its design height back here before the rules run again,
    // so it can grow with the form.
    if (doubledTop() > 0) {
        mainBottomMargin = 0;
        mainHeight = DesignMainHeight;
        passwordHeight = RowHeight;
        buttonBottomMargin = DesignButtonMargin;
    }
    // A new layout in a form 480 high starts at 480 - 200 - 311 = -31; the margin falls to 160 and
    // the doubled top becomes 9.
    while (doubledTop() < 0)
        mainBottomMargin -= 10;

    const int doubledHelpTop = 2 * (height - HelpLineHeight);
    // Each pass adds 10 to the doubled top and takes 20 from the doubled height, so the doubled
    // bottom rises by 10.
    while (doubledTop() + 2 * mainHeight > doubledHelpTop) {
        mainHeight -= 10;
        if (LogoHeight() < MinimumLogoHeight) {
            // The user box's bottom is the password row's top; the password box stands at its row's bottom.
            while (passwordHeight > BoxHeight)
                passwordHeight -= 2;
            passwordHeight += 2;
            // The password box's bottom is the block's bottom less the button slot and the gap.
            while (DesignButtonMargin + ButtonHeight + ButtonGap > buttonBottomMargin + ButtonHeight)
                buttonBottomMargin += 10;
            // From 10 the margin has grown to 30, where button and password box would touch;
            // taking 15 off leaves 15 between them.
            buttonBottomMargin -= 15;
            break;
        }
    }

    const int width = form.width();
    rowWidth = width <= 350 ? width - 50 : 300;
    buttonWidth = width <= 200 ? width - 50 : 150;
}

QRect LoginLayout::Main(QSize form) const
{
    return QRect(0, MainTop(form), form.width(), mainHeight);
}

QRect LoginLayout::Logo(QSize form) const
{
    return QRect(0, MainTop(form), form.width(), std::max(0, LogoHeight()));
}

QRect LoginLayout::PasswordRow(QSize form) const
{
    // Uses the design margin, not buttonBottomMargin, so closing up moves the button and not this
    // row. QRect::bottom() is one less than top plus height, hence the + 1.
    const int bottom = Main(form).bottom() + 1 - DesignButtonMargin - ButtonHeight - ButtonGap;
    return QRect((form.width() - rowWidth) / 2, bottom - passwordHeight, rowWidth, passwordHeight);
}

QRect LoginLayout::UserRow(QSize form) const
{
    const QRect password = PasswordRow(form);
    return QRect(password.x(), password.y() - RowHeight, rowWidth, RowHeight);
}

namespace {
QRect LabelOf(const QRect& row)
{
    return QRect(row.x(), row.y(), row.width(), std::max(0, row.height() - LoginLayout::BoxHeight));
}

QRect BoxOf(const QRect& row)
{
    return QRect(row.x(), row.bottom() + 1 - LoginLayout::BoxHeight, row.width(), LoginLayout::BoxHeight);
}
} // namespace

QRect LoginLayout::UserLabel(QSize form) const
{
    return LabelOf(UserRow(form));
}
QRect LoginLayout::UserBox(QSize form) const
{
    return BoxOf(UserRow(form));
}
QRect LoginLayout::PasswordLabel(QSize form) const
{
    return LabelOf(PasswordRow(form));
}
QRect LoginLayout::PasswordBox(QSize form) const
{
    return BoxOf(PasswordRow(form));
}

QRect LoginLayout::Button(QSize form) const
{
    const int bottom = Main(form).bottom() + 1 - buttonBottomMargin;
    return QRect((form.width() - buttonWidth) / 2, bottom - ButtonHeight, buttonWidth, ButtonHeight);
}

QRect LoginLayout::HelpLine(QSize form) const
{
    return QRect(0, form.height() - HelpLineHeight, form.width(), HelpLineHeight);
}

QRect LoginLayout::InfoPanel(QSize overlay, int userRowBottom, int contentHeight)
{
    const int width = std::min(overlay.width() - 30, 300);
    return QRect((overlay.width() - width) / 2, userRowBottom, width, contentHeight);
}

int LoginKeyboard::Lift(const QRect& control, const QRect& keyboard)
{
    const int bottom = control.y() + control.height();
    if (!control.intersects(keyboard) || bottom <= keyboard.y())
        return 0;
    return bottom - keyboard.y();
}

int LoginKeyboard::ContentHeight(int clientHeight, bool scrolledForKeyboard, const QRect& keyboard)
{
    // With a client height of 640 and a keyboard top of 380 the page becomes 900 high, which
    // allows 260 of scrolling, as much as the keyboard covers.
    if (scrolledForKeyboard && keyboard.y() > 0)
        return std::max(clientHeight, 2 * clientHeight - keyboard.y());
    return clientHeight;
}
