/*
 * Builds the login form, places its parts, keeps the focused box above a virtual keyboard and
 * passes the typed name and password to the sign-in steps. The constructor creates the widgets
 * before the first placement; later resizes go through FormResize, which updates the layout
 * numbers and then sets the geometries from them. Showing the form registers the keyboard
 * callbacks and fills the boxes from the saved settings. During a sign-in, signIn works on the
 * form through its Screen interface: BeginWaiting, EndWaiting and SignedIn. Page height and scroll
 * position both depend on keyboardBounds and scrolledForKeyboard, so these are set before the page
 * is resized.
 */
#include "login/MainForm.h"

#include "login/HelpView.h"
#include "login/LoginWidgets.h"
#include "model/DataForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/SaveReport.h"
#include "widgets/FloatAnimation.h"
#include "widgets/ScreenFrame.h"
#include "widgets/ScreenNavigation.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// Starts null; neither the constructor nor the destructor of TMain touches it.
TMain* Main = nullptr;

namespace {
// The same colour as the band that LoginPage paints and the #15639C of the style sheet; changing
// one alone would make the parts differ.
const QColor darkBlue = QColor::fromRgba(0xFF15639C);

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Turns page coordinates into coordinates of the row, because labels and boxes are children of
// their row. A box at (30, 303) in a row at (30, 283) goes to (0, 20).
QRect Inside(const QRect& rect, const QRect& outer)
{
    return rect.translated(-outer.topLeft());
}
} // namespace

TMain::TMain(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Login"));
    // Qt holds back the resize event of a hidden widget until it is shown, so FormResize is not
    // entered here, before the widgets exist.
    resize(ScreenWidth, ScreenHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, darkBlue);
    setPalette(pal);
    setStyleSheet(QStringLiteral(
        "QPushButton#ButtonSignIn { background: #15639C; color: white; border: none; border-radius: 6px;"
        " font-size: 16px; font-weight: bold; }"
        "QPushButton#ButtonSignIn:disabled { background: #C0C0C0; }"
        "QPushButton#ButtonBack { background: transparent; color: white; border: 1px solid white;"
        " border-radius: 4px; padding: 4px 14px; font-size: 15px; }"
        "QLineEdit { border: 1px solid #BEE0EA; border-radius: 4px; padding: 2px 6px; font-size: 16px;"
        " color: #15639C; background: white; }"
        "QLineEdit:focus { border: 2px solid #15639C; }"));

    // PlacePage touches widgets of the page, the browser, the welcome overlay and the progress
    // layer, so the builders have to run before FormResize below.
    BuildPage();
    BuildBrowser();
    BuildInfo();
    BuildProgress();
    keyboardShown = false;
    infoReady = false;
    // The desktop has no on-screen keyboard; a touch platform would get the alphabet keyboard here.
    UtilitiesUi::ApplyLabelTheme(this);
    FormCreate();
    // Called directly because the held-back resize event arrives with the first show; until then
    // the widgets would have no places.
    FormResize();
}

TMain::~TMain() = default;

void TMain::BuildPage()
{
    MainScrollBox = new QScrollArea(this);
    MainScrollBox->setObjectName(QStringLiteral("MainScrollBox"));
    MainScrollBox->setFrameShape(QFrame::NoFrame);
    // The bars are hidden but still do the scrolling: ScrollFocusedIntoView sets the vertical
    // bar's value.
    MainScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(MainScrollBox);
    // The page's size comes from UpdateContentBounds. A resizable page would be fitted to the
    // viewport by the scroll area, and the extra height for the keyboard would be lost.
    MainScrollBox->setWidgetResizable(false);
    MainScrollLayout = new LoginPage(nullptr);
    MainScrollLayout->setObjectName(QStringLiteral("MainScrollLayout"));
    // The scroll area takes ownership of the page, which is why it was created without a parent.
    MainScrollBox->setWidget(MainScrollLayout);
    QWidget* page = MainScrollLayout;

    Logo = NewLabel(QStringLiteral("Logo"), QString(), page);
    Logo->setAlignment(Qt::AlignCenter);

    // Makes a row widget with its label, stores the label in the member passed by reference and
    // returns the row; the caller then adds the edit box as a child of that row.
    const auto row
        = [page](const QString& name, QLabel*& label, const QString& labelName, const QString& text) {
              auto* sub = new QWidget(page);
              sub->setObjectName(name);
              label = NewLabel(labelName, text, sub);
              label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
              QFont font = label->font();
              font.setPointSizeF(11);
              label->setFont(font);
              return sub;
          };
    LayoutSubUserName = row(QStringLiteral("LayoutSubUserName"), LabelUserName,
        QStringLiteral("LabelUserName"), QStringLiteral("Username"));
    EditUser = new QLineEdit(LayoutSubUserName);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    // User names should reach the sign-in as typed, so the keyboard is asked not to capitalise or
    // predict.
    EditUser->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    LayoutSubPassword = row(QStringLiteral("LayoutSubPassword"), LabelPassword,
        QStringLiteral("LabelPassword"), QStringLiteral("Password"));
    EditPassword = new QLineEdit(LayoutSubPassword);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    // Asks the on-screen keyboard not to keep the typed text in its dictionary.
    EditPassword->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    ButtonSignIn = new QPushButton(QStringLiteral("Sign In"), page);
    ButtonSignIn->setObjectName(QStringLiteral("ButtonSignIn"));
    ButtonSignIn->setCursor(Qt::PointingHandCursor);

    LayoutHelp = new QWidget(page);
    LayoutHelp->setObjectName(QStringLiteral("LayoutHelp"));
    LabelHelp = NewLabel(QStringLiteral("LabelHelp"), QStringLiteral("Help"), LayoutHelp);
    LabelHelp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelHelp->setCursor(Qt::PointingHandCursor);
    QFont helpFont = LabelHelp->font();
    helpFont.setUnderline(true);
    helpFont.setPointSizeF(11);
    LabelHelp->setFont(helpFont);
    // A QLabel has no clicked signal, so the form watches the label's events in eventFilter.
    LabelHelp->installEventFilter(this);

    connect(ButtonSignIn, &QPushButton::clicked, this, &TMain::ButtonSignInClick);
    connect(EditUser, &QLineEdit::returnPressed, this, &TMain::EditUserKeyDown);
    connect(EditPassword, &QLineEdit::returnPressed, this, &TMain::EditPasswordKeyDown);
}

void TMain::FormCreate()
{
    // May be null; FormVirtualKeyboardShown tests it before adding buttons.
    keyboardToolbar = VirtualKeyboard::PlatformToolbar();
}

void TMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The callbacks are held outside the form and may be called after it is gone. The QPointer
    // turns null then, and the visibility test ignores keyboards that open while another screen is
    // in front and this one is hidden.
    QPointer<TMain> self(this);
    VirtualKeyboard::Listen({ [self](const QRect& bounds) {
                                 if (self && self->isVisible())
                                     self->FormVirtualKeyboardShown(true, bounds);
                             },
        [self] {
            if (self && self->isVisible())
                self->FormVirtualKeyboardHidden();
        } });
    FormShow();
}

// Runs at each show, so the boxes that SignedIn emptied are filled again from the settings when
// the form returns.
void TMain::FormShow()
{
    s_settings& s = QXData->currentSettings;
    EditUser->setText(s.current_user);
    EditPassword->setText(s.current_password);
    if (s.firstTime) {
        // The panel is hidden and the overlay made fully transparent before it is shown, so that
        // nothing flashes up ahead of the fade from 0 to 1.
        LayoutSubInfo->hide();
        infoReady = false;
        infoOpacity->setOpacity(0);
        LayoutInfo->show();
        FloatAnimationShowInfo->Start(0, 1);
        // Cleared and saved as soon as the overlay opens, not when it is closed, so the welcome
        // does not depend on how the user leaves it.
        s.firstTime = false;
        SaveReport::SaveSettings();
    }
    UtilitiesUi::FitTextToWidth(LabelUserName);
    UtilitiesUi::FitTextToWidth(LabelPassword);
    // The form itself holds the focus, so that no box opens a keyboard by itself.
    setFocus(Qt::OtherFocusReason);
}

// Closing the login form ends the application. SignedIn uses hide(), which sends no close event
// and so does not come through here.
void TMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClose();
}

void TMain::FormClose()
{
    if (QWidget* splash = ScreenNavigation::Splash())
        splash->close();
    QCoreApplication::quit();
}

void TMain::keyPressEvent(QKeyEvent* event)
{
    if (!DeliverFormKeyDown(this, event))
        QWidget::keyPressEvent(event);
}

void TMain::FormKeyDown(int& key, QChar&, Qt::KeyboardModifiers)
{
    // Back becomes key 0; other keys keep their value.
    if (key == HardwareBackKey)
        key = 0;
}

void TMain::ButtonSignInClick()
{
    // The form passes itself as the Screen. That base is private, so the conversion compiles
    // inside TMain but not for outside callers.
    signIn.Run(EditUser->text(), EditPassword->text(), *this);
}

void TMain::EditUserKeyDown()
{
    EditPassword->setFocus(Qt::TabFocusReason);
}

void TMain::EditPasswordKeyDown()
{
    EditPassword->clearFocus();
    // Lets the events queued by the focus change run before the sign-in starts. Other handlers of
    // the form may run inside this call too.
    QCoreApplication::processEvents();
    ButtonSignInClick();
}

// Takes the focus from both boxes, so that further typing does not reach them, and disables the
// button against a second click. EndWaiting turns the button on again and hides the progress, but
// does not give the focus back.
void TMain::BeginWaiting()
{
    EditUser->clearFocus();
    EditPassword->clearFocus();
    ButtonSignIn->setEnabled(false);
    ShowProgress();
}

void TMain::EndWaiting()
{
    HideProgress();
    ButtonSignIn->setEnabled(true);
}

void TMain::SignedIn()
{
    // The form is hidden, not destroyed, so the password would otherwise stay in its box.
    EditUser->clear();
    EditPassword->clear();
    ScreenNavigation::ShowEvents();
    hide();
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TMain::FormResize()
{
    // Resize changes the numbers that PlacePage reads, so it goes first.
    layout.Resize(size());
    PlacePage();
    // isVisible() is false while the form itself is hidden, so the call from the constructor skips
    // the panel.
    if (LayoutInfo->isVisible() && LayoutSubInfo->isVisible())
        PlaceInfoPanel();
}

void TMain::PlacePage()
{
    const QSize form = size();
    // During a slide the positions are left alone here. Otherwise the page snaps to one of two
    // places, and -0.01 absorbs rounding: widening from 360 to 400 behind the help page moves
    // pageLeft from -360 to -400. The browser then fills the form; with the page at home it waits
    // one form width to the right.
    if (!pageSliding) {
        pageLeft = pageLeft < -0.01 ? -form.width() : 0;
        MainScrollBox->setGeometry(int(pageLeft), 0, form.width(), form.height());
        LayoutInfo->setGeometry(MainScrollBox->geometry());
        LayoutBrowser->setGeometry(
            pageLeft < -0.01 ? rect() : MainScrollBox->geometry().translated(form.width(), 0));
    }
    LayoutProgress->setGeometry(rect());
    InfoBG->setGeometry(LayoutInfo->rect());
    UpdateContentBounds();

    const QRect logo = layout.Logo(form);
    Logo->setGeometry(logo);
    const QPixmap picture = DrawProductLogo();
    const int logoHeight = int(picture.height() / picture.devicePixelRatio());
    // The picture is shrunk to a low logo slot but not enlarged. scaledToHeight counts device
    // pixels, so a slot of 67 at a ratio of 2 asks for 134. A slot of height 0 keeps the full
    // picture, as scaling to 0 would give a null pixmap.
    Logo->setPixmap(logo.height() >= logoHeight || logo.height() <= 0
            ? picture
            : picture.scaledToHeight(
                int(logo.height() * picture.devicePixelRatio()), Qt::SmoothTransformation));

    const QRect userRow = layout.UserRow(form);
    LayoutSubUserName->setGeometry(userRow);
    LabelUserName->setGeometry(Inside(layout.UserLabel(form), userRow));
    EditUser->setGeometry(Inside(layout.UserBox(form), userRow));
    const QRect passwordRow = layout.PasswordRow(form);
    LayoutSubPassword->setGeometry(passwordRow);
    LabelPassword->setGeometry(Inside(layout.PasswordLabel(form), passwordRow));
    EditPassword->setGeometry(Inside(layout.PasswordBox(form), passwordRow));
    ButtonSignIn->setGeometry(layout.Button(form));
    LayoutHelp->setGeometry(layout.HelpLine(form));
    LabelHelp->setGeometry(LayoutHelp->rect().adjusted(10, 0, -15, 0));
    MainScrollLayout->SetBandHeight(std::max(0, layout.Main(form).top()));
}

int TMain::MainScrollBoxCalcContentBounds() const
{
    // The scroll box has no frame and no bars, so its page is as large as the form.
    return LoginKeyboard::ContentHeight(height(), scrolledForKeyboard, keyboardBounds);
}

void TMain::UpdateContentBounds()
{
    // The scroll range is the page's height less the form's, so without a lift it is 0.
    MainScrollLayout->resize(width(), MainScrollBoxCalcContentBounds());
}

void TMain::FormVirtualKeyboardShown(bool, const QRect& bounds)
{
    QWidget* focused = focusWidget();
    if (keyboardToolbar) {
        // The keyboard may be reported again for another box, so the old button goes before the
        // one for the current box is added.
        keyboardToolbar->ClearButtons();
        if (focused == EditUser)
            keyboardToolbar->AddButton(QStringLiteral("Password >"), [this] { ToolbarSwitchField(); });
        else if (focused == EditPassword)
            keyboardToolbar->AddButton(QStringLiteral("< User Name"), [this] { ToolbarSwitchField(); });
    }
    keyboardShown = true;
    // The bounds arrive in screen coordinates; Lift and ContentHeight expect them in the form's.
    // They must be stored before the scroll below uses them.
    keyboardBounds = QRect(mapFromGlobal(bounds.topLeft()), bounds.size()).normalized();
    ScrollFocusedIntoView();
}

void TMain::ToolbarSwitchField()
{
    // Looks at the focus when the button is pressed, not when it was added; anything but the user
    // box leads to the user box.
    if (focusWidget() == EditUser)
        EditPassword->setFocus(Qt::TabFocusReason);
    else
        EditUser->setFocus(Qt::BacktabFocusReason);
}

void TMain::ScrollFocusedIntoView()
{
    scrolledForKeyboard = false;
    QWidget* focused = focusWidget();
    if (focused && MainScrollLayout->isAncestorOf(focused)) {
        // Measured within the page, so the result does not depend on the current scroll position
        // and the lift is a scroll value, not a step to add.
        const QRect inPage(focused->mapTo(MainScrollLayout, QPoint(0, 0)), focused->size());
        const int lift = LoginKeyboard::Lift(inPage, keyboardBounds);
        if (lift > 0) {
            scrolledForKeyboard = true;
            // A scroll bar limits its value to its range, so the page must grow first and the
            // scroll area must have handled that. With a form 640 high, a keyboard top of 300 and
            // a box bottom of 343, the page becomes 980 high and scrolls by 43.
            UpdateContentBounds();
            QCoreApplication::processEvents();
            MainScrollBox->verticalScrollBar()->setValue(lift);
            return;
        }
    }
    // Reached when the focus is outside the page, for example on the form itself, or when the box
    // is already clear of the keyboard.
    ResetScroll();
}

// The height is worked out from scrolledForKeyboard, so the flag has to be false beforehand or the
// page stays tall; both callers here clear it first.
void TMain::ResetScroll()
{
    MainScrollBox->verticalScrollBar()->setValue(0);
    UpdateContentBounds();
}

void TMain::FormVirtualKeyboardHidden()
{
    keyboardShown = false;
    keyboardBounds = QRect();
    scrolledForKeyboard = false;
    ResetScroll();
}
