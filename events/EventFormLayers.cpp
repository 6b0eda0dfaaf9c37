/*
 * Builds the widget tree of the events screen and wires its signals; what the signals trigger is
 * handled by other TEvents methods and by the panels themselves. BuildPage makes the background
 * and the page with its tabs, then BuildLayers puts the summary, picker, menu, date, progress,
 * backup and nominations layers over it, and ConnectPicker finishes with the picker's signals and
 * the Tab order. The order is binding: BuildLayers reads the selection bar's icon and connects
 * buttons that BuildPage created. Busy state comes from QXWeb, where a null client counts as idle,
 * and a confirmed date change is handed over as a flag in startup.pendingRequests.
 */
#include "events/EventForm.h"

#include "events/ChangeDatePanel.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "events/EventSummary.h"
#include "events/KeyboardCover.h"
#include "events/ManualNominationsPanel.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "events/SelectionBar.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "support/SupportPanel.h"
#include "widgets/FloatAnimation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Makes an empty overlay that starts hidden; a child left visible here would appear together with
// the screen. The parent owns the layer.
QWidget* NewLayer(QWidget* parent, const char* name)
{
    auto* layer = new QWidget(parent);
    layer->setObjectName(QLatin1String(name));
    layer->hide();
    return layer;
}
} // namespace

// Creates the two lowest children of the screen, ImageBG first so that LayoutPage is stacked above
// it. The page is a column: fixed top bar, stretching LayoutMain, selection bar.
void TEvents::BuildPage()
{
    ImageBG = new QLabel(this);
    ImageBG->setObjectName(QStringLiteral("ImageBG"));
    // A child label leaves its background unpainted by default, so without this the tile brush set
    // in the palette would not show.
    ImageBG->setAutoFillBackground(true);
    QPalette background = ImageBG->palette();
    background.setBrush(QPalette::Window, QBrush(UtilitiesUi::BackgroundTile()));
    ImageBG->setPalette(background);

    LayoutPage = new QWidget(this);
    LayoutPage->setObjectName(QStringLiteral("LayoutPage"));
    auto* page = new QVBoxLayout(LayoutPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    LayoutTopMenu = new QWidget(LayoutPage);
    LayoutTopMenu->setObjectName(QStringLiteral("LayoutTopMenu"));
    LayoutTopMenu->setAttribute(Qt::WA_StyledBackground);
    LayoutTopMenu->setFixedHeight(50);
    // The id selector keeps the blue on the bar itself, while the QLabel and QPushButton rules
    // reach the children, which is how the menu glyph and the upload text become white.
    LayoutTopMenu->setStyleSheet(
        QStringLiteral("#LayoutTopMenu { background: #15639C; } QLabel { color: white; }"
                       "QPushButton { color: white; background: transparent; border: none; "
                       "font-size: 26px; }"));
    auto* top = new QHBoxLayout(LayoutTopMenu);
    top->setContentsMargins(8, 0, 8, 0);
    ButtonMenu = EventScreenWidgets::Button(LayoutTopMenu, "ButtonMenu", QStringLiteral("\u2261"));
    // Leaves 3 pixels above and below in the 50 pixel bar, as the layout has no vertical margins.
    ButtonMenu->setFixedSize(44, 44);
    LayoutUpload = new QWidget(LayoutTopMenu);
    LayoutUpload->setObjectName(QStringLiteral("LayoutUpload"));
    auto* upload = new QHBoxLayout(LayoutUpload);
    upload->setContentsMargins(0, 0, 0, 0);
    // A QLabel in spite of its name, so it has no clicked signal to connect to.
    ButtonUpload = EventScreenWidgets::Label(LayoutUpload, "ButtonUpload", QStringLiteral("Upload All"));
    upload->addWidget(ButtonUpload);
    top->addWidget(ButtonMenu);
    top->addStretch(1);
    top->addWidget(LayoutUpload);
    page->addWidget(LayoutTopMenu);

    LayoutMain = new QWidget(LayoutPage);
    LayoutMain->setObjectName(QStringLiteral("LayoutMain"));
    auto* main = new QVBoxLayout(LayoutMain);
    main->setContentsMargins(10, 0, 10, 0);
    main->setSpacing(0);

    LayoutEventTitle = new QWidget(LayoutMain);
    LayoutEventTitle->setObjectName(QStringLiteral("LayoutEventTitle"));
    LayoutEventTitle->setAttribute(Qt::WA_StyledBackground);
    LayoutEventTitle->setFixedHeight(56);
    LayoutEventTitle->setStyleSheet(QStringLiteral("#LayoutEventTitle { background: #BEE0EA; }"));
    auto* title = new QHBoxLayout(LayoutEventTitle);
    title->setContentsMargins(5, 0, 5, 0);
    LabelDate = EventScreenWidgets::Label(LayoutEventTitle, "LabelDate");
    ButtonChangeDateMain
        = EventScreenWidgets::Button(LayoutEventTitle, "ButtonChangeDateMain", QStringLiteral("\u25BE"));
    ButtonChangeDateMain->setFlat(true);
    ButtonChangeDateMain->setFixedSize(44, 44);
    LabelTitle = EventScreenWidgets::Label(LayoutEventTitle, "LabelTitle", QStringLiteral("Event Selection"));
    QFont titleFont = LabelTitle->font();
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    title->addWidget(LabelDate);
    title->addWidget(ButtonChangeDateMain);
    title->addStretch(1);
    title->addWidget(LabelTitle);
    main->addWidget(LayoutEventTitle);

    LayoutEvents = new QWidget(LayoutMain);
    LayoutEvents->setObjectName(QStringLiteral("LayoutEvents"));
    auto* events = new QVBoxLayout(LayoutEvents);
    events->setContentsMargins(0, 0, 0, 0);
    TabControl = new QTabWidget(LayoutEvents);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setDocumentMode(true);
    // Created without a parent, as are the other two tab pages; addTab below gives them to
    // TabControl, which then owns them.
    TabGrouped = new QWidget;
    TabGrouped->setObjectName(QStringLiteral("TabGrouped"));
    auto* grouped = new QVBoxLayout(TabGrouped);
    grouped->setContentsMargins(0, 0, 0, 0);
    LayoutGrouped = new QScrollArea(TabGrouped);
    LayoutGrouped->setObjectName(QStringLiteral("LayoutGrouped"));
    // Lets the content widget take the viewport's width instead of staying at its own size hint.
    LayoutGrouped->setWidgetResizable(true);
    LayoutGrouped->setFrameShape(QFrame::NoFrame);
    TouchScrolling::FollowFinger(LayoutGrouped);
    auto* groupedContent = new QWidget;
    groupedContent->setObjectName(QStringLiteral("LayoutGroupedContent"));
    // The layout installs itself on groupedContent, which owns it, so no pointer is kept. It has
    // to be in place before setWidget, since Qt may not show content whose layout arrives later.
    new QVBoxLayout(groupedContent);
    LayoutGrouped->setWidget(groupedContent);
    grouped->addWidget(LayoutGrouped);
    TabEventOrder = new QWidget;
    TabEventOrder->setObjectName(QStringLiteral("TabEventOrder"));
    auto* order = new QVBoxLayout(TabEventOrder);
    order->setContentsMargins(0, 0, 0, 0);
    ListBox = new QListWidget(TabEventOrder);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setFrameShape(QFrame::NoFrame);
    TouchScrolling::FollowFinger(ListBox);
    order->addWidget(ListBox);
    TabCustom = new ManualSelection;
    // The order of these calls sets the tab indexes and must match TabGroupedIndex (0),
    // TabEventOrderIndex (1) and TabCustomIndex (2).
    TabControl->addTab(TabGrouped, QStringLiteral("Grouped"));
    TabControl->addTab(TabEventOrder, QStringLiteral("Event Order"));
    TabControl->addTab(TabCustom, QStringLiteral("Manual"));
    events->addWidget(TabControl);
    // The stretch of 1 gives the tabs the height left over by the 56 pixel title and the 24 pixel
    // download strip.
    main->addWidget(LayoutEvents, 1);

    LayoutDownloadProgress = new QWidget(LayoutMain);
    LayoutDownloadProgress->setObjectName(QStringLiteral("LayoutDownloadProgress"));
    LayoutDownloadProgress->setFixedHeight(24);
    auto* download = new QHBoxLayout(LayoutDownloadProgress);
    download->setContentsMargins(5, 2, 5, 2);
    DownloadProgress = new QProgressBar(LayoutDownloadProgress);
    DownloadProgress->setObjectName(QStringLiteral("DownloadProgress"));
    DownloadProgress->setTextVisible(false);
    DownloadProgress->setFixedSize(120, 6);
    LabelDownloadProgress = EventScreenWidgets::Label(LayoutDownloadProgress, "LabelDownloadProgress");
    download->addWidget(DownloadProgress);
    download->addWidget(LabelDownloadProgress, 1);
    main->addWidget(LayoutDownloadProgress);
    page->addWidget(LayoutMain, 1);

    // Belongs to the page and not to LayoutMain, so it spans the full width without the 10 pixel
    // side margins.
    LayoutSelection = new SelectionBar(LayoutPage);
    page->addWidget(LayoutSelection);
}

// Qt stacks a new child above its older siblings, so the order of creation here is also the order
// of the layers, matching the field list in the header. Moving a block changes what covers what.
void TEvents::BuildLayers()
{
    // Takes the icon the selection bar holds at this moment, so the bar must already have it.
    LayoutSummary = new SummaryPage(this, LayoutSelection->Image->icon());
    LayoutSelectEvent = new EventPicker(this);

    LayoutNoEvents = NewLayer(this, "LayoutNoEvents");
    // Made before the label and button so that it lies beneath them. It is not added to the layout
    // below, which therefore does not size it.
    PanelNoEvents = EventScreenWidgets::Shade(
        LayoutNoEvents, "PanelNoEvents", QStringLiteral("rgba(255, 255, 255, 128)"));
    auto* noEvents = new QVBoxLayout(LayoutNoEvents);
    noEvents->setContentsMargins(30, 30, 30, 30);
    LabelNoEvents = EventScreenWidgets::Label(LayoutNoEvents, "LabelNoEvents");
    LabelNoEvents->setAlignment(Qt::AlignCenter);
    LabelNoEvents->setWordWrap(true);
    QFont noEventsFont = LabelNoEvents->font();
    noEventsFont.setPointSizeF(20);
    LabelNoEvents->setFont(noEventsFont);
    ButtonRefresh = EventScreenWidgets::Button(LayoutNoEvents, "ButtonRefresh", QStringLiteral("Refresh"));
    ButtonRefresh->setFixedSize(150, 42);
    ButtonRefresh->setStyleSheet(QStringLiteral("color: white; background: #15639C; border-radius: 5px;"));
    // This stretch and the equal one at the end keep the text and button centred vertically.
    noEvents->addStretch(1);
    noEvents->addWidget(LabelNoEvents);
    noEvents->addSpacing(20);
    noEvents->addWidget(ButtonRefresh, 0, Qt::AlignHCenter);
    noEvents->addStretch(1);

    // The menu gets the same pendingRequests object that the date change handler below writes to.
    LayoutMenuPage = new EventMenu(this, startup.pendingRequests);
    // Brings the busy-dependent controls up to date just before the menu appears.
    connect(
        LayoutMenuPage, &EventMenu::AboutToShow, this, [this] { FollowWebBusy(QXWeb && QXWeb->IsBusy()); });
    connect(LayoutMenuPage, &EventMenu::SignOutClicked, this, &TEvents::ButtonSignOutClick);
    connect(LayoutMenuPage, &EventMenu::ResyncAllRequested, this, &TEvents::ShowProgress);
    connect(
        LayoutMenuPage, &EventMenu::ManualNominationsClicked, this, &TEvents::ButtonManualNominationsClick);
    connect(LayoutMenuPage, &EventMenu::BackupClicked, this, &TEvents::ButtonBackupClick);
    connect(LayoutMenuPage, &EventMenu::ManualHeadingSettingsChanged, TabCustom,
        &ManualSelection::FollowManualHeadingSettings);
    connect(LayoutMenuPage, &EventMenu::SimpleHJChanged, this, &TEvents::RefreshEventItems);
    LayoutChangeDate = new ChangeDatePanel(this);
    // The panel can be opened from the menu, so the menu is put away first; the busy state is then
    // applied afresh.
    connect(LayoutChangeDate, &ChangeDatePanel::AboutToShow, this, [this] {
        LayoutMenuPage->HideMenu();
        FollowWebBusy(QXWeb && QXWeb->IsBusy());
    });
    connect(LayoutChangeDate, &ChangeDatePanel::DatePickerOpening, this, [this] {
        ShowProgress();
        // The cover keeps taps off the screen while the calendar is open; nothing is busy, so no spinner.
        LayoutProgress->AniIndicator->SetSpinning(false);
        LayoutProgress->AniIndicator->hide();
    });
    // Undoes the hiding done at opening, so that the next real wait has its indicator visible
    // again.
    connect(LayoutChangeDate, &ChangeDatePanel::DatePickerClosed, this, [this] {
        HideProgress();
        LayoutProgress->AniIndicator->show();
    });
    // Covers the screen and records the request; the date itself is not changed in this handler.
    connect(LayoutChangeDate, &ChangeDatePanel::DateChangeConfirmed, this, [this] {
        ShowProgress();
        startup.pendingRequests.dateChangeRequested = true;
    });
    // Stands apart from the other menu connections because its receiver, LayoutChangeDate, has to
    // exist first. The menu entry, the date label and the arrow button all lead to ShowChangeDate.
    connect(
        LayoutMenuPage, &EventMenu::ChangeDateClicked, LayoutChangeDate, &ChangeDatePanel::ShowChangeDate);
    connect(ButtonMenu, &QPushButton::clicked, this, &TEvents::ButtonMenuClick);
    connect(ButtonRefresh, &QPushButton::clicked, this, &TEvents::ButtonRefreshClick);
    // A label has no clicked signal, so the release of the mouse button or finger is caught as an
    // event.
    new EventScreenWidgets::EventHook(
        LabelDate, QEvent::MouseButtonRelease, [this] { LayoutChangeDate->ShowChangeDate(); });
    connect(ButtonChangeDateMain, &QPushButton::clicked, LayoutChangeDate, &ChangeDatePanel::ShowChangeDate);
    new EventScreenWidgets::EventHook(
        this, QEvent::Show, [this] { FollowWebBusy(QXWeb && QXWeb->IsBusy()); });

    LayoutProgress = new ProgressOverlay(this);

    LayoutDisableSelectEvents = new KeyboardCover(this, LayoutSelectEvent);
    LayoutUploadStatus = NewLayer(this, "LayoutUploadStatus");
    LayoutBackup = NewLayer(this, "LayoutBackup");
    ProgressBarEmail = new QProgressBar(LayoutBackup);
    ProgressBarEmail->setObjectName(QStringLiteral("ProgressBarEmail"));
    SupportPanel = new TSupportPanel(LayoutBackup, ProgressBarEmail);
    // Passed in afterwards because the cover is created before the backup layer, to lie below it,
    // and so before the support panel exists.
    LayoutDisableSelectEvents->SetSupportPanel(SupportPanel);
    LayoutManualNominations = new ManualNominationsPanel(this);
    // Nominations may have changed while the panel was open, so the button's visibility is worked
    // out again from the stored files.
    connect(LayoutManualNominations, &ManualNominationsPanel::Closing, this,
        [this] { ShowManualNominationsButton(QXFile->HasNominations()); });
    // Comes last because Qt appends new widgets to the window's focus chain; layers built after
    // this call would land behind the picker in the Tab order.
    ConnectPicker();
}

// Closes the loop between the Manual tab and the picker: the tab asks for the picker, the chosen
// event goes back to the tab, and the tab's selection changes refresh the selection bar.
void TEvents::ConnectPicker()
{
    connect(TabCustom, &ManualSelection::SelectEventRequested, LayoutSelectEvent,
        &EventPicker::ButtonSelectEventClick);
    connect(TabCustom, &ManualSelection::FavouriteChanged, LayoutSelectEvent, &EventPicker::ChangeFavourite);
    connect(TabCustom, &ManualSelection::SelectionChanged, this, &TEvents::UpdateSelectionBar);
    connect(LayoutSelectEvent, &EventPicker::EventChosen, TabCustom, &ManualSelection::ShowChosenEvent);
    connect(LayoutSelectEvent, &EventPicker::PageNeeded, LayoutPage, &QWidget::show);
    // The picker and then the selectors come last in the Tab order: a closing picker hands the focus on to
    // the selectors that its choice went to.
    QWidget* last = previousInFocusChain();
    // The focus chain is a ring, so the widget before the screen is the last one in it. The walk
    // goes backwards past widgets that take no focus and stops at the screen itself if none is
    // found.
    while (last != this && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    // Each round places next right behind last and then moves last on, giving: previous last
    // widget, event list, filter, confirm button, age and gender selectors.
    for (QWidget* next : EventScreenWidgets::WidgetList { LayoutSelectEvent->VertScrollBoxSelectEvents,
             LayoutSelectEvent->EditFilterEvents, LayoutSelectEvent->ButtonConfirmEventSelect,
             TabCustom->LayoutAgeGenderSelect }) {
        QWidget::setTabOrder(last, next);
        last = next;
    }
}
