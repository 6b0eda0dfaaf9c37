// The login screen's overlays: the busy veil, the welcome callout and the help page that slides in.
#include "login/HelpView.h"
#include "login/LoginWidgets.h"
#include "login/MainForm.h"
#include "platform/InstallSettings.h"
#include "widgets/FloatAnimation.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The widget owns the effect, so the returned pointer stays valid until the widget goes or another
// effect is set on it. It starts fully transparent.
QGraphicsOpacityEffect* FadeOf(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    return effect;
}

QLabel* InfoLabel(QWidget* panel, const QString& name, const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

// Both fades write the same progressOpacity, so ShowProgress and HideProgress stop the opposite
// one before starting their own.
void TMain::BuildProgress()
{
    LayoutProgress = new QWidget(this);
    LayoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
    progressVeil = new Shade(LayoutProgress, QColor(0, 0, 0, 110));
    AniIndicator = new BusySpinner(LayoutProgress);
    AniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    AniIndicator->resize(64, 64);
    progressVeil->lower();
    // The veil fills the overlay and the indicator stands in its middle, whatever its size.
    LayoutProgress->installEventFilter(this);
    progressOpacity = FadeOf(LayoutProgress);
    LayoutProgress->hide();

    const auto fade = [this](qreal opacity) { progressOpacity->setOpacity(opacity); };
    FloatAnimationShowProgress = new FloatAnimation(this, 300);
    FloatAnimationShowProgress->process = fade;
    FloatAnimationHideProgress = new FloatAnimation(this, 300);
    FloatAnimationHideProgress->process = fade;
    FloatAnimationHideProgress->finish = [this] { FloatAnimationHideProgressFinish(); };
}

// The callout opens in a chain of finish handlers: FloatAnimationShowInfo fades the overlay in,
// its finish starts FloatAnimationShowInfoLabel, and the finish of that sets infoReady, after
// which a click on the background closes the callout.
void TMain::BuildInfo()
{
    LayoutInfo = new QWidget(this);
    LayoutInfo->setObjectName(QStringLiteral("LayoutInfo"));
    InfoBG = new Shade(LayoutInfo, QColor(0, 0, 0, 128));
    InfoBG->setObjectName(QStringLiteral("InfoBG"));
    InfoBG->installEventFilter(this);
    LayoutSubInfo = new QWidget(LayoutInfo);
    LayoutSubInfo->setObjectName(QStringLiteral("LayoutSubInfo"));
    InfoPanel = new CalloutPanel(LayoutSubInfo);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setCursor(Qt::PointingHandCursor);
    InfoPanel->installEventFilter(this);
    ButtonCloseInfoIcon = new CloseMark(InfoPanel);
    ButtonCloseInfoIcon->setObjectName(QStringLiteral("ButtonCloseInfoIcon"));
    LabelInfo1
        = InfoLabel(InfoPanel, QStringLiteral("LabelInfo1"), QStringLiteral("Welcome to Kelvaro!"), 20, true);
    LabelInfo2 = InfoLabel(
        InfoPanel, QStringLiteral("LabelInfo2"), QStringLiteral("Brought to you by Ostrega"), 15, false);
    LabelInfo3 = InfoLabel(InfoPanel, QStringLiteral("LabelInfo3"),
        QStringLiteral("To continue you will need a mobile user login from your centre administrator"), 14,
        false);
    LabelInfo4 = InfoLabel(InfoPanel, QStringLiteral("LabelInfo4"),
        QStringLiteral(
            "Click here for more information or anywhere else to close this dialog and start entering "
            "results"),
        14, false);
    infoOpacity = FadeOf(LayoutInfo);
    LayoutInfo->hide();

    const auto fade = [this](qreal opacity) { infoOpacity->setOpacity(opacity); };
    FloatAnimationShowInfo = new FloatAnimation(this, 400);
    FloatAnimationShowInfo->delayMilliseconds = 1000;
    FloatAnimationShowInfo->process = fade;
    FloatAnimationShowInfo->finish = [this] { FloatAnimationShowInfoFinish(); };
    // An elastic curve runs past 1 before it settles, so infoScale can exceed 1 for a moment.
    FloatAnimationShowInfoLabel = new FloatAnimation(this, 700, QEasingCurve::OutElastic);
    FloatAnimationShowInfoLabel->process = [this](qreal scale) { FloatAnimationShowInfoLabelProcess(scale); };
    FloatAnimationShowInfoLabel->finish = [this] { FloatAnimationShowInfoLabelFinish(); };
    FloatAnimationHideInfo = new FloatAnimation(this, 400);
    FloatAnimationHideInfo->process = fade;
    FloatAnimationHideInfo->finish = [this] { FloatAnimationHideInfoFinish(); };
}

void TMain::BuildBrowser()
{
    LayoutBrowser = new QWidget(this);
    LayoutBrowser->setObjectName(QStringLiteral("LayoutBrowser"));
    // A plain child widget paints no background; without this fill, whatever lies beneath the page
    // would show through.
    LayoutBrowser->setAutoFillBackground(true);
    QPalette pal = LayoutBrowser->palette();
    pal.setColor(QPalette::Window, Qt::white);
    LayoutBrowser->setPalette(pal);
    auto* column = new QVBoxLayout(LayoutBrowser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new Shade(LayoutBrowser, QColor::fromRgba(0xFF15639C));
    bar->setFixedHeight(50);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 6, 10, 6);
    ButtonBack = new QPushButton(QStringLiteral("Back"), bar);
    ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
    barRow->addWidget(ButtonBack);
    barRow->addStretch(1);
    column->addWidget(bar);
    WebBrowser = new HelpView(LayoutBrowser);
    column->addWidget(WebBrowser, 1);
    LayoutBrowser->hide();
    connect(ButtonBack, &QPushButton::clicked, this, &TMain::ButtonBackClick);

    // One animation serves both directions: LabelHelpClick runs it from 0 to -width() and
    // ButtonBackClick back again, and the finish tells them apart by pageLeft.
    FloatAnimationMove = new FloatAnimation(this, 300, QEasingCurve::OutCubic);
    FloatAnimationMove->process = [this](qreal x) { FloatAnimationMoveProcess(x); };
    FloatAnimationMove->finish = [this] { FloatAnimationMoveFinish(); };
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LayoutProgress && event->type() == QEvent::Resize) {
        progressVeil->setGeometry(LayoutProgress->rect());
        // For an overlay of 400 by 800 the centres are (199, 399) and (31, 31), which puts the 64
        // pixel indicator at (168, 368), with 168 pixels free on either side.
        AniIndicator->move(LayoutProgress->rect().center() - AniIndicator->rect().center());
        return false;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    // The press is swallowed together with the release, but the action waits for the release. The
    // background closes the callout, while the panel and LabelHelp both open the help page.
    if ((press || release) && (watched == InfoBG || watched == InfoPanel || watched == LabelHelp)) {
        if (release && watched == InfoBG)
            InfoBGClick();
        else if (release)
            LabelHelpClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMain::ShowProgress()
{
    // A hide fade still running would keep writing the opacity and then hide the overlay again, so
    // it is stopped before anything is shown.
    FloatAnimationHideProgress->Stop();
    AniIndicator->setEnabled(true);
    progressOpacity->setOpacity(0);
    LayoutProgress->show();
    LayoutProgress->raise();
    FloatAnimationShowProgress->Start(0, 1);
}

void TMain::HideProgress()
{
    FloatAnimationShowProgress->Stop();
    // Starting from the opacity reached avoids a jump: if the wait ends while the overlay is at
    // 0.4, it fades from 0.4 to 0.
    FloatAnimationHideProgress->Start(progressOpacity->opacity(), 0);
}

void TMain::FloatAnimationHideProgressFinish()
{
    AniIndicator->setEnabled(false);
    LayoutProgress->hide();
}

// Lays the callout out afresh from the current sizes, so it can run again at each step of the
// opening animation. The panel keeps its full height; its parent LayoutSubInfo is cut to infoScale
// of it, and since a parent clips its children the callout unrolls from the top. With a content
// height of 240 and a scale of 0.5, the upper 120 pixels show.
void TMain::PlaceInfoPanel()
{
    // An overlay 360 wide gives 300 and a text width of 270; one 280 wide gives 250 and 220.
    // Labels and close icon are placed for this width while the panel takes place.width(), so a
    // change here has to fit LoginLayout::InfoPanel.
    const int width = std::min(LayoutInfo->width() - 30, 300);
    const int textWidth = std::max(0, width - 30);
    int y = CalloutPanel::PointerHeight + CalloutPanel::BarHeight + 10;
    for (QLabel* label : { LabelInfo1, LabelInfo2, LabelInfo3, LabelInfo4 }) {
        const int height = label->heightForWidth(textWidth);
        label->setGeometry(15, y, textWidth, height);
        y += height + 10;
    }
    const int contentHeight = LabelInfo4->y() + LabelInfo4->height() + 20;
    ButtonCloseInfoIcon->setGeometry(width - 30, CalloutPanel::PointerHeight + 3, 24, 24);
    // The bottom edge of the user name row, taken from form coordinates into those of LayoutInfo
    // by subtracting its top.
    const int userRowBottom
        = LayoutSubUserName->mapTo(this, QPoint(0, LayoutSubUserName->height())).y() - LayoutInfo->y();
    const QRect place = LoginLayout::InfoPanel(LayoutInfo->size(), userRowBottom, contentHeight);
    InfoPanel->setGeometry(0, 0, place.width(), contentHeight);
    LayoutSubInfo->setGeometry(
        place.x(), place.y(), place.width(), std::max(0, qRound(contentHeight * infoScale)));
}

void TMain::FloatAnimationShowInfoFinish()
{
    // Set before the callout is shown, or its first frame could appear at an earlier scale.
    infoScale = 0;
    LayoutSubInfo->show();
    PlaceInfoPanel();
    FloatAnimationShowInfoLabel->Start(0, 1);
}

void TMain::FloatAnimationShowInfoLabelProcess(qreal scale)
{
    infoScale = scale;
    PlaceInfoPanel();
}

void TMain::FloatAnimationShowInfoLabelFinish()
{
    infoScale = 1;
    PlaceInfoPanel();
    infoReady = true;
}

// Clicks before the callout has fully opened are ignored. infoReady stays set, so a further click
// during the fade restarts it from the opacity reached.
void TMain::InfoBGClick()
{
    if (infoReady)
        FloatAnimationHideInfo->Start(infoOpacity->opacity(), 0);
}

void TMain::FloatAnimationHideInfoFinish()
{
    LayoutInfo->hide();
}

// Does nothing while a slide runs or when the help page is already open, which a pageLeft below
// zero shows; the 0.01 absorbs rounding.
void TMain::LabelHelpClick()
{
    if (pageSliding || pageLeft < -0.01)
        return;
    pageSliding = true;
    LayoutBrowser->setGeometry(MainScrollBox->geometry().translated(width(), 0));
    LayoutBrowser->show();
    LayoutBrowser->raise();
    LayoutInfo->raise();
    FloatAnimationMove->Start(0, -width());
}

// Keeps login page, callout and help page moving as one strip. With a form 400 wide and x at -100,
// the first two stand at -100 and the help page at 300.
void TMain::FloatAnimationMoveProcess(qreal x)
{
    pageLeft = x;
    const int left = qRound(x);
    MainScrollBox->move(left, 0);
    LayoutInfo->move(left, 0);
    LayoutBrowser->move(left + width(), 0);
}

void TMain::FloatAnimationMoveFinish()
{
    pageSliding = false;
    // pageLeft holds the value of the last process step and so tells which end was reached. The
    // address is loaded once the slide in is over; sliding back hides the help page and has
    // PlacePage set the login page again.
    if (pageLeft < -0.01) {
        LayoutInfo->hide();
        LayoutBrowser->setGeometry(rect());
        WebBrowser->Load(QUrl(InstallSettings::Current().helpPageAddress));
    } else {
        LayoutBrowser->hide();
        PlacePage();
    }
}

void TMain::ButtonBackClick()
{
    if (pageSliding)
        return;
    // FloatAnimationMoveProcess moves the callout along with the login page, so a visible one
    // would slide back in with it.
    LayoutInfo->hide();
    pageSliding = true;
    FloatAnimationMove->Start(-width(), 0);
}
