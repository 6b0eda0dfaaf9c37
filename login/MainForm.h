/*
 * Declares the login form, which is at once a widget and the Screen that its sign-in steps work
 * on. Qt's events enter through the protected overrides, and the show, close and resize overrides
 * pass them to the public Form methods. Placement combines the numbers in layout with pageLeft,
 * which tells whether the login page or the help page is in view. The keyboard fields are shared
 * by the placement and scrolling methods, and their values must be set before the page height is
 * computed.
 */
#pragma once
#include "login/LoginLayout.h"
#include "login/SignInSteps.h"
#include "platform/VirtualKeyboard.h"
#include "widgets/ScreenFrame.h"

#include <QRect>
#include <QWidget>

// Forward declarations are enough for pointers; the layout and the sign-in steps are held by
// value, so their headers are included above.
class BusySpinner;
class FloatAnimation;
class HelpView;
class LoginPage;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The login screen: the official signs in with a Brevanta account. Once per installation a welcome
// overlay leads to the help page; the boxes are kept above a virtual keyboard where there is one.
class TMain : public QWidget, private SignInSteps::Screen {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // Called once by the constructor, after the widgets are built.
    void FormCreate();
    void FormShow();
    void FormClose();
    // Swallows the hardware Back key (137).
    void FormKeyDown(int& key, QChar& keyChar, Qt::KeyboardModifiers shift);
    void FormResize();
    // The definition ignores the flag; bounds is in screen coordinates.
    void FormVirtualKeyboardShown(bool visible, const QRect& bounds);
    void FormVirtualKeyboardHidden();
    void ButtonSignInClick();
    void EditUserKeyDown();
    void EditPasswordKeyDown();
    // The page's scrollable height.
    int MainScrollBoxCalcContentBounds() const;
    void InfoBGClick();
    void LabelHelpClick();
    void ButtonBackClick();

    void ShowProgress();
    void HideProgress();
    void ScrollFocusedIntoView();
    void ResetScroll();
    void ToolbarSwitchField();

    static constexpr int HardwareBackKey = HardwareBackKeyCode;

    // These page widgets have no initial value; BuildPage sets them, and Qt's parent chain deletes
    // them with the form.
    QScrollArea* MainScrollBox;
    LoginPage* MainScrollLayout;
    QWidget* LayoutHelp;
    QLabel* LabelHelp;
    QLabel* Logo;
    QWidget* LayoutSubUserName;
    QLabel* LabelUserName;
    QLineEdit* EditUser;
    QWidget* LayoutSubPassword;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QPushButton* ButtonSignIn;

    QWidget* LayoutProgress;
    BusySpinner* AniIndicator;
    FloatAnimation* FloatAnimationShowProgress;
    FloatAnimation* FloatAnimationHideProgress;

    QWidget* LayoutInfo;
    QWidget* InfoBG;
    QWidget* LayoutSubInfo;
    QWidget* InfoPanel;
    QWidget* ButtonCloseInfoIcon;
    QLabel* LabelInfo1;
    QLabel* LabelInfo2;
    QLabel* LabelInfo3;
    QLabel* LabelInfo4;
    FloatAnimation* FloatAnimationShowInfo;
    FloatAnimation* FloatAnimationShowInfoLabel;
    FloatAnimation* FloatAnimationHideInfo;

    QWidget* LayoutBrowser;
    QPushButton* ButtonBack;
    HelpView* WebBrowser;
    FloatAnimation* FloatAnimationMove;

    bool keyboardShown = false;
    // In form coordinates. Empty while no keyboard is up, for which Lift returns 0.
    QRect keyboardBounds;
    // True while the page is scrolled up for the keyboard; it makes the content height larger than
    // the form.
    bool scrolledForKeyboard = false;
    bool infoReady = false;
    // Null where the platform offers no toolbar, so test it before use; the form does not delete
    // it.
    VirtualKeyboard::Toolbar* keyboardToolbar = nullptr;

    bool IsSigningIn() const { return signIn.IsRunning(); }
    const LoginLayout& Layout() const { return layout; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage();
    void BuildProgress();
    void BuildInfo();
    void BuildBrowser();
    void PlacePage();
    void UpdateContentBounds();

    // The welcome panel sized and placed for the overlay, unfolded to the given scale.
    void PlaceInfoPanel();
    void FloatAnimationHideProgressFinish();
    void FloatAnimationShowInfoFinish();
    void FloatAnimationShowInfoLabelProcess(qreal scale);
    void FloatAnimationShowInfoLabelFinish();
    void FloatAnimationHideInfoFinish();
    void FloatAnimationMoveProcess(qreal x);
    void FloatAnimationMoveFinish();

    // Private here, yet callable by the sign-in steps through the Screen reference that Run
    // receives.
    void BeginWaiting() override;
    void EndWaiting() override;
    void SignedIn() override;

    SignInSteps signIn;
    // Carries its numbers from one resize to the next, so a result can depend on the size before.
    LoginLayout layout;
    QWidget* progressVeil;
    QGraphicsOpacityEffect* progressOpacity;
    QGraphicsOpacityEffect* infoOpacity;
    qreal infoScale = 0;
    // Where the page stands: 0 at home, minus the form's width behind the help page.
    qreal pageLeft = 0;
    // While true, PlacePage leaves the positions of the page, the welcome overlay and the browser
    // alone, so a resize does not disturb the slide.
    bool pageSliding = false;
};

extern TMain* Main;
