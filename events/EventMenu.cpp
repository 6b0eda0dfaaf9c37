/*
 * Builds the sliding menu drawer of the events screen and the dimmed panel behind it, and runs
 * their animations. Check boxes write straight into QXData's current settings and save them.
 * Refresh buttons do no loading themselves: they set a flag in the pending requests and cover
 * their row with a progress bar, and while such a cover is up a tap on the dimmed panel does not
 * close the drawer. Other actions leave as signals. FormShow loads the controls from the settings,
 * and ShowMenu and HideMenu share two animations, one for the dimming and one for the slide.
 */
#include "events/EventMenu.h"

#include "events/EventScreenWidgets.h"
#include "events/EventsStartup.h"
#include "events/SimpleHJSwitch.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "platform/Prompts.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/SaveReport.h"
#include "storage/ui/LogForm.h"
#include "widgets/FloatAnimation.h"
#include "widgets/TouchButtons.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
// The slide takes 400 ms and the dimming 200 ms, so the background has settled halfway through the
// drawer's movement.
constexpr int DrawerWidth = 250;
constexpr int DrawerMs = 400;
constexpr int DimMs = 200;
constexpr qreal DimOpacity = 0.5;

// The menu's pictures: 0 sign out and nominations, 1 change date, 2 resync, 3 backup, 4 logs.
QIcon ButtonImage(int index)
{
    // Drawn in code on a transparent 32 by 32 picture, so the coordinates below all lie within 0
    // to 31. An index without its own case gets the three lines of the logs picture.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DarkBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case 0:
        p.drawRect(5, 5, 14, 22);
        p.drawLine(13, 16, 28, 16);
        p.drawPolyline(QPolygon({ QPoint(23, 11), QPoint(28, 16), QPoint(23, 21) }));
        break;
    case 1:
        p.drawRoundedRect(4, 7, 24, 21, 2, 2);
        p.drawLine(4, 13, 28, 13);
        p.drawLine(10, 4, 10, 9);
        p.drawLine(22, 4, 22, 9);
        break;
    case 2:
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 30 degrees and spans 300, ending at 330, which leaves a 60 degree gap on
        // the right for the arrow head.
        p.drawArc(QRect(6, 6, 20, 20), 30 * 16, 300 * 16);
        p.drawPolyline(QPolygon({ QPoint(22, 4), QPoint(25, 10), QPoint(19, 11) }));
        break;
    case 3:
        p.drawRect(5, 12, 22, 15);
        p.drawLine(16, 3, 16, 19);
        p.drawPolyline(QPolygon({ QPoint(11, 14), QPoint(16, 19), QPoint(21, 14) }));
        break;
    default:
        for (int y : { 9, 16, 23 })
            p.drawLine(6, y, 26, y);
        break;
    }
    return QIcon(picture);
}

// The object name and the styleName property let style sheets and lookups find the button. Adding
// it to the layout here means the order of calls is the order shown in the menu.
QPushButton* MenuButton(QWidget* parent, QLayout* layout, const char* name, const QString& text, int image)
{
    QPushButton* button = Button(parent, name, text);
    button->setIcon(ButtonImage(image));
    button->setIconSize(QSize(28, 28));
    button->setMinimumHeight(44);
    button->setProperty("styleName", QStringLiteral("menubutton"));
    layout->addWidget(button);
    return button;
}

QCheckBox* MenuCheckBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = new TouchCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    // Long captions wrap rather than widening the drawer past its 250.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With height for width set, the layout asks the box how tall it must be at the width it is
    // given, so a wrapped caption gets its extra lines.
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
    layout->addWidget(box);
    return box;
}

// A dotted leader between a row's title and its count.
class DottedLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
        p.drawLine(0, height() - 8, width(), height() - 8);
    }
};
} // namespace

// Creates every control once and leaves the menu hidden. Values from the settings are not read
// here but in FormShow, so the controls hold no meaningful state until that has run.
EventMenu::EventMenu(QWidget* screen, PendingRequests& pendingRequests)
    : QWidget(screen)
    , pendingRequests(pendingRequests)
{
    setObjectName(QStringLiteral("LayoutMenuPage"));
    hide();
    PanelMenu = new QWidget(this);
    PanelMenu->setObjectName(QStringLiteral("PanelMenu"));
    PanelMenu->setAttribute(Qt::WA_StyledBackground);
    PanelMenu->setStyleSheet(QStringLiteral("#PanelMenu { background: black; }"));
    auto* dim = new QGraphicsOpacityEffect(PanelMenu);
    dim->setOpacity(DimOpacity);
    // The widget takes ownership of the effect, so the plain pointer captured by the dimming
    // animation further down stays valid as long as PanelMenu does.
    PanelMenu->setGraphicsEffect(dim);
    new EventHook(PanelMenu, QEvent::MouseButtonPress, [this] { PanelMenuClick(); });

    LayoutMenu = new QWidget(this);
    LayoutMenu->setObjectName(QStringLiteral("LayoutMenu"));
    LayoutMenu->setAttribute(Qt::WA_StyledBackground);
    LayoutMenu->setStyleSheet(QStringLiteral(
        "#LayoutMenu { background: white; } QPushButton { text-align: left; border: none; padding: 4px; "
        "color: #15639C; font-weight: bold; } QPushButton:disabled { color: #C0C0C0; }"));
    // The dimmed panel and the drawer are in no layout, so their geometry has to follow the menu's
    // size by hand. The drawer keeps its present x, so a resize in the middle of a slide does not
    // make it jump.
    new EventHook(this, QEvent::Resize, [this] {
        PanelMenu->setGeometry(rect());
        LayoutMenu->setGeometry(LayoutMenu->x(), 0, DrawerWidth, height());
    });
    auto* drawer = new QVBoxLayout(LayoutMenu);
    drawer->setContentsMargins(0, 0, 0, 0);
    drawer->setSpacing(0);
    auto* titleBlock = new QWidget(LayoutMenu);
    titleBlock->setObjectName(QStringLiteral("LayoutMenuTitle"));
    titleBlock->setAttribute(Qt::WA_StyledBackground);
    titleBlock->setStyleSheet(QStringLiteral("#LayoutMenuTitle { background: #15639C; }"));
    auto* title = new QVBoxLayout(titleBlock);
    QLabel* logo = Label(titleBlock, "Logo", QStringLiteral("Kelvaro"));
    logo->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
    LabelVersion = Label(titleBlock, "LabelVersion");
    title->addWidget(logo);
    title->addWidget(LabelVersion);
    drawer->addWidget(titleBlock);
    LabelStaging = Label(LayoutMenu, "LabelStaging", QStringLiteral("Using staging web API"));
    LabelStaging->setStyleSheet(QStringLiteral("color: red;"));
    drawer->addWidget(LabelStaging);

    auto* scroll = new QScrollArea(LayoutMenu);
    scroll->setObjectName(QStringLiteral("MenuVertScrollBox"));
    // The content follows the viewport's width, and with the horizontal bar switched off the list
    // scrolls only vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(scroll);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("MenuContent"));
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(10, 10, 10, 10);
    scroll->setWidget(list);
    drawer->addWidget(scroll, 1);

    items->addWidget(Label(list, "LabelUserTitle", QStringLiteral("Logged in as:")));
    LabelUser = Label(list, "LabelUser");
    QFont userFont = LabelUser->font();
    userFont.setBold(true);
    LabelUser->setFont(userFont);
    items->addWidget(LabelUser);
    ButtonSignOut = MenuButton(list, items, "ButtonSignOut", QStringLiteral("Sign Out"), 0);
    connect(ButtonSignOut, &QPushButton::clicked, this, &EventMenu::SignOutClicked);

    auto* webData = new QWidget(list);
    webData->setObjectName(QStringLiteral("LayoutWebData"));
    auto* rows = new QVBoxLayout(webData);
    rows->setContentsMargins(0, 5, 0, 5);
    // Builds one row with caption, dotted leader, count, refresh button and progress cover. The
    // last four parameters are references to member pointers, which the lambda fills in, so each
    // call below leaves its row's widgets in the members it names.
    const auto dataRow = [&](const QString& caption, const char* countName, const char* buttonName,
                             const char* layoutName, const char* barName, QLabel*& count,
                             QPushButton*& refresh, QWidget*& progressLayout, QProgressBar*& bar) {
        auto* row = new QWidget(webData);
        row->setFixedHeight(44);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Label(row, "LabelDataTitle", caption));
        line->addWidget(new DottedLine(row), 1);
        count = Label(row, countName);
        line->addWidget(count);
        refresh = Button(row, buttonName, QString());
        refresh->setIcon(ButtonImage(2));
        refresh->setIconSize(QSize(22, 22));
        refresh->setFixedSize(40, 40);
        line->addWidget(refresh);
        // The cover is a child of the row but is not added to the row's layout. It can therefore
        // lie over the whole row, and while shown it keeps taps from reaching the refresh button
        // underneath.
        progressLayout = new QWidget(row);
        progressLayout->setObjectName(QLatin1String(layoutName));
        progressLayout->setAttribute(Qt::WA_StyledBackground);
        progressLayout->setStyleSheet(
            QStringLiteral("#%1 { background: rgba(255, 255, 255, 200); }").arg(QLatin1String(layoutName)));
        auto* cover = new QHBoxLayout(progressLayout);
        bar = new QProgressBar(progressLayout);
        bar->setObjectName(QLatin1String(barName));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        cover->addWidget(bar);
        progressLayout->hide();
        // Since no layout places the cover, it takes the row's rectangle on each resize. The
        // captured pointers belong to the same row as the hook.
        new EventHook(
            row, QEvent::Resize, [row, progressLayout] { progressLayout->setGeometry(row->rect()); });
        rows->addWidget(row);
    };
    dataRow(QStringLiteral("Members"), "LabelMembersLoaded", "ButtonRefreshMembers",
        "LayoutProgressBarMembers", "ProgressBarMembers", LabelMembersLoaded, ButtonRefreshMembers,
        LayoutProgressBarMembers, ProgressBarMembers);
    dataRow(QStringLiteral("CR"), "LabelCRsLoaded", "ButtonRefreshCRs", "LayoutProgressBarCRs",
        "ProgressBarCRs", LabelCRsLoaded, ButtonRefreshCRs, LayoutProgressBarCRs, ProgressBarCRs);
    dataRow(QStringLiteral("PB"), "LabelPBsLoaded", "ButtonRefreshPBs", "LayoutProgressBarPBs",
        "ProgressBarPBs", LabelPBsLoaded, ButtonRefreshPBs, LayoutProgressBarPBs, ProgressBarPBs);
    dataRow(QStringLiteral("Events"), "LabelEventsLoaded", "ButtonRefreshEvents", "LayoutProgressBarEvents",
        "ProgressBarEvents", LabelEventsLoaded, ButtonRefreshEvents, LayoutProgressBarEvents,
        ProgressBarEvents);
    items->addWidget(webData);
    connect(ButtonRefreshMembers, &QPushButton::clicked, this, &EventMenu::ButtonRefreshMembersClick);
    connect(ButtonRefreshCRs, &QPushButton::clicked, this, &EventMenu::ButtonRefreshCRsClick);
    connect(ButtonRefreshPBs, &QPushButton::clicked, this, &EventMenu::ButtonRefreshPBsClick);
    connect(ButtonRefreshEvents, &QPushButton::clicked, this, &EventMenu::ButtonRefreshEventsClick);

    ButtonResyncAll = MenuButton(list, items, "ButtonResyncAll", QStringLiteral("Resync All"), 2);
    connect(ButtonResyncAll, &QPushButton::clicked, this, &EventMenu::ButtonResyncAllClick);
    ButtonChangeDate = MenuButton(list, items, "ButtonChangeDate", QStringLiteral("Change Date"), 1);
    connect(ButtonChangeDate, &QPushButton::clicked, this, &EventMenu::ChangeDateClicked);

    CheckBoxAutoUpload
        = MenuCheckBox(list, items, "CheckBoxAutoUpload", QStringLiteral("Automatically upload results"));
    CheckBoxFieldCountBack
        = MenuCheckBox(list, items, "CheckBoxFieldCountBack", QStringLiteral("Countback non-HJ placings"));
    CheckBoxStartNominated
        = MenuCheckBox(list, items, "CheckBoxStartNominated", QStringLiteral("Nominate members by default"));
    // The box stays hidden, yet it is still filled by FormShow and connected like the others, so
    // its setting keeps its value.
    CheckBoxStartNominated->hide();
    LayoutAllowManual = new QWidget(list);
    LayoutAllowManual->setObjectName(QStringLiteral("LayoutAllowManual"));
    auto* manual = new QVBoxLayout(LayoutAllowManual);
    manual->setContentsMargins(0, 0, 0, 0);
    CheckBoxShowManualHeatSelection = MenuCheckBox(LayoutAllowManual, manual,
        "CheckBoxShowManualHeatSelection", QStringLiteral("Show manual heat selection"));
    CheckBoxShowManualDivisionSelection = MenuCheckBox(LayoutAllowManual, manual,
        "CheckBoxShowManualDivisionSelection", QStringLiteral("Show manual division selection"));
    // The left margin of 20 sets the division box in under the heat box it depends on.
    CheckBoxShowManualDivisionSelection->setContentsMargins(20, 0, 0, 0);
    items->addWidget(LayoutAllowManual);
    CheckBoxSimpleHJ
        = MenuCheckBox(list, items, "CheckBoxSimpleHJ", QStringLiteral("Use Simple HJ Result Entry"));
    // The toggled signal also fires when code changes a box, so FormShow can set off these
    // handlers. They then write back the value just read from the settings, which changes nothing
    // in them. A box that already has the right state emits nothing.
    connect(CheckBoxAutoUpload, &QCheckBox::toggled, this, &EventMenu::CheckBoxAutoUploadChange);
    connect(CheckBoxFieldCountBack, &QCheckBox::toggled, this, &EventMenu::CheckBoxFieldCountBackChange);
    connect(CheckBoxStartNominated, &QCheckBox::toggled, this, &EventMenu::CheckBoxStartNominatedChange);
    connect(CheckBoxShowManualHeatSelection, &QCheckBox::toggled, this,
        &EventMenu::CheckBoxShowManualHeatSelectionChange);
    connect(CheckBoxShowManualDivisionSelection, &QCheckBox::toggled, this,
        &EventMenu::CheckBoxShowManualDivisionSelectionChange);
    connect(CheckBoxSimpleHJ, &QCheckBox::toggled, this, &EventMenu::CheckBoxSimpleHJChange);

    ButtonManualNominations
        = MenuButton(list, items, "ButtonManualNominations", QStringLiteral("Manual Nominations"), 0);
    connect(ButtonManualNominations, &QPushButton::clicked, this, &EventMenu::ManualNominationsClicked);
    ButtonLogs = MenuButton(list, items, "ButtonLogs", QStringLiteral("View Logs"), 4);
    connect(ButtonLogs, &QPushButton::clicked, this, &EventMenu::ButtonLogsClick);
    ButtonBackup = MenuButton(list, items, "ButtonBackup", QStringLiteral("Backup Files"), 3);
    connect(ButtonBackup, &QPushButton::clicked, this, &EventMenu::BackupClicked);
    items->addStretch(1);

    FloatAnimationShowHideMenu1 = new FloatAnimation(this, DimMs);
    FloatAnimationShowHideMenu1->process = [dim](qreal value) { dim->setOpacity(value); };
    // OutBack runs slightly past its end value and comes back, so the drawer overshoots before it
    // settles.
    FloatAnimationShowHideMenu2 = new FloatAnimation(this, DrawerMs, QEasingCurve::OutBack);
    // The animation delivers fractional positions; they are rounded because widgets sit on whole
    // pixels.
    FloatAnimationShowHideMenu2->process = [this](qreal x) { LayoutMenu->move(qRound(x), 0); };
}

// Only the covers are hidden. The request flags are left alone, so whoever calls this must deal
// with those separately.
void EventMenu::InitLayout()
{
    for (QWidget* hidden :
        { LayoutProgressBarMembers, LayoutProgressBarCRs, LayoutProgressBarPBs, LayoutProgressBarEvents })
        hidden->hide();
}

void EventMenu::FormShow()
{
    // This is a reference to the live settings, not a copy. Each handler set off below writes its
    // own box's value into the same structure, so fields read later are unaffected.
    const s_settings& s = QXData->currentSettings;
    CheckBoxAutoUpload->setChecked(s.autoUpload);
    CheckBoxStartNominated->setChecked(s.startNominated);
    CheckBoxFieldCountBack->setChecked(s.fieldCountBack);
    CheckBoxShowManualHeatSelection->setChecked(s.showManualHeatSelection);
    CheckBoxShowManualDivisionSelection->setChecked(s.showManualDivisionSelection);
    // Set explicitly because the heat box emits nothing when its state is already right, and its
    // handler would then not update the dependent box.
    CheckBoxShowManualDivisionSelection->setEnabled(CheckBoxShowManualHeatSelection->isChecked());
    CheckBoxSimpleHJ->setChecked(s.simpleHJ);
    // The show drops the pending refreshes, and their rows' progress with them.
    InitLayout();
    LabelVersion->setText(TUtilities::GetAppVersion());
    LabelUser->setText(s.current_user);
    const InstallSettings& install = InstallSettings::Current();
    // The empty check matters: with no staging address configured, an empty service address would
    // otherwise count as equal and show the warning.
    LabelStaging->setVisible(!install.stagingServiceAddress.isEmpty()
        && install.serviceBaseAddress == install.stagingServiceAddress);
}

// Listeners are told first, so they can prepare before the menu covers the screen. Any running
// animation is then stopped, so it cannot go on moving the drawer while the new one starts.
void EventMenu::ShowMenu()
{
    emit AboutToShow();
    FloatAnimationShowHideMenu1->Stop();
    FloatAnimationShowHideMenu2->Stop();
    show();
    raise();
    // The drawer starts a full screen width to the left, not just its own 250. On a parent 800
    // wide it travels from -800 to 0 and comes into view only once x rises above -250.
    LayoutMenu->move(-parentWidget()->width(), 0);
    FloatAnimationShowHideMenu1->finish = nullptr;
    FloatAnimationShowHideMenu1->Start(0, DimOpacity);
    // HideMenu leaves a callback here that hides the menu. If it were not cleared, the opening
    // slide would end by hiding the menu it had just shown.
    FloatAnimationShowHideMenu2->finish = nullptr;
    FloatAnimationShowHideMenu2->Start(-parentWidget()->width(), 0);
}

// A call while the slide is running is ignored, whether the drawer is opening or closing. A second
// tap during closing therefore does not restart the movement, and a tap during opening has no
// effect.
void EventMenu::HideMenu()
{
    if (FloatAnimationShowHideMenu2->IsRunning())
        return;
    FloatAnimationShowHideMenu1->Stop();
    FloatAnimationShowHideMenu2->Stop();
    FloatAnimationShowHideMenu1->Start(DimOpacity, 0);
    // Hiding waits for the end of the slide, since hiding at once would make the drawer vanish
    // without moving.
    FloatAnimationShowHideMenu2->finish = [this] { hide(); };
    FloatAnimationShowHideMenu2->Start(0, -parentWidget()->width());
}

// Uses the visibility of the four covers as the record of what is pending. Testing isHidden rather
// than isVisible gives the right answer even while the menu itself is hidden, because it looks
// only at the cover's own state.
bool EventMenu::RefreshPending() const
{
    for (QWidget* layout :
        { LayoutProgressBarMembers, LayoutProgressBarCRs, LayoutProgressBarPBs, LayoutProgressBarEvents })
        if (!layout->isHidden())
            return true;
    return false;
}

void EventMenu::PanelMenuClick()
{
    // A pending refresh keeps the drawer open until the scheduler has served it.
    if (!RefreshPending())
        HideMenu();
}

// Only marks the request and shows the cover; the loading happens elsewhere once the flag is seen.
// The bar goes back to 0 first, so a second refresh does not open with the progress of the last.
// Raising puts the cover above the row's other widgets.
void EventMenu::RequestRefresh(bool& flag, QWidget* layout, QProgressBar* bar)
{
    flag = true;
    bar->setValue(0);
    layout->show();
    layout->raise();
}

// The flag is set before the signal goes out, so a slot connected directly already finds the
// request in place. Unlike the single refreshes, this one closes the drawer and shows no row
// progress.
void EventMenu::ButtonResyncAllClick()
{
    pendingRequests.resyncAllRequested = true;
    HideMenu();
    emit ResyncAllRequested();
}

void EventMenu::ButtonRefreshMembersClick()
{
    RequestRefresh(pendingRequests.refreshMembersRequested, LayoutProgressBarMembers, ProgressBarMembers);
}

void EventMenu::ButtonRefreshCRsClick()
{
    RequestRefresh(pendingRequests.refreshCRsRequested, LayoutProgressBarCRs, ProgressBarCRs);
}

void EventMenu::ButtonRefreshPBsClick()
{
    RequestRefresh(pendingRequests.refreshPBsRequested, LayoutProgressBarPBs, ProgressBarPBs);
}

void EventMenu::ButtonRefreshEventsClick()
{
    RequestRefresh(pendingRequests.refreshEventsRequested, LayoutProgressBarEvents, ProgressBarEvents);
}

void EventMenu::ButtonLogsClick()
{
    QXLog->ShowDay(Clock::Now());
}

// The one place through which the check box handlers save, so they all treat a failed save in the
// same way. Call it after the setting has been changed, because it takes no value itself.
void EventMenu::SaveSettingsShowingFailure()
{
    SaveReport::SaveSettings();
}

void EventMenu::CheckBoxAutoUploadChange()
{
    QXData->currentSettings.autoUpload = CheckBoxAutoUpload->isChecked();
    SaveSettingsShowingFailure();
}

void EventMenu::CheckBoxFieldCountBackChange()
{
    QXData->currentSettings.fieldCountBack = CheckBoxFieldCountBack->isChecked();
    SaveSettingsShowingFailure();
}

void EventMenu::CheckBoxStartNominatedChange()
{
    QXData->currentSettings.startNominated = CheckBoxStartNominated->isChecked();
    SaveSettingsShowingFailure();
}

// Switching manual heats off disables the division box but leaves its tick and its stored setting
// alone, so the earlier choice returns when heats are switched on again. The signal goes out last,
// when listeners can already read the new setting.
void EventMenu::CheckBoxShowManualHeatSelectionChange()
{
    QXData->currentSettings.showManualHeatSelection = CheckBoxShowManualHeatSelection->isChecked();
    CheckBoxShowManualDivisionSelection->setEnabled(CheckBoxShowManualHeatSelection->isChecked());
    SaveSettingsShowingFailure();
    emit ManualHeadingSettingsChanged();
}

void EventMenu::CheckBoxShowManualDivisionSelectionChange()
{
    QXData->currentSettings.showManualDivisionSelection = CheckBoxShowManualDivisionSelection->isChecked();
    SaveSettingsShowingFailure();
    emit ManualHeadingSettingsChanged();
}

// When the box differs from the setting, the user is asked first if EventsHolding reports events
// for the mode being left. Switching simple entry on, for example, calls it with false. Any answer
// but Yes puts the box back and leaves the setting untouched.
void EventMenu::CheckBoxSimpleHJChange()
{
    const bool simple = CheckBoxSimpleHJ->isChecked();
    // FormShow sets the box from this same setting, so the values are then equal and no question
    // appears. The save and the signal below still happen in that case.
    if (simple != QXData->currentSettings.simpleHJ) {
        const QStringList hidden = SimpleHJSwitch::EventsHolding(!simple);
        if (!hidden.isEmpty()
            && Prompts::Ask(SimpleHJSwitch::Question(simple, hidden)) != PromptButton::Yes) {
            // Without the blocker, putting the box back would run this handler again. It would
            // find the box equal to the setting, skip the question, then save and announce a
            // change that never took place.
            const QSignalBlocker quiet(CheckBoxSimpleHJ);
            CheckBoxSimpleHJ->setChecked(!simple);
            return;
        }
    }
    // Stored before the signal, so that listeners choosing result files by this setting see the
    // new mode.
    QXData->currentSettings.simpleHJ = simple;
    SaveSettingsShowingFailure();
    // High-jump result files go by another name while simple entry is on.
    emit SimpleHJChanged();
}
