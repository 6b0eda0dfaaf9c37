/*
 * Runs the events screen: it stacks the layers, fills the event views from the store and passes
 * clicks, keys and timer ticks to the parts that do the work. A showing goes through FormShow,
 * which covers the screen and starts TimerInit; its tick hands over to the start-up object.
 * RebuildViews empties the views and fills them again from the store's event list, while
 * CountAhead has a worker count result files in advance. The flag startup.initialLoadRunning ties
 * these together: while it is set, HideProgress leaves the cover up and RebuildViews lets the
 * event loop turn between slices.
 */
#include "events/EventForm.h"

#include "events/ChangeDatePanel.h"
#include "events/DownloadScheduler.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "events/EventSummary.h"
#include "events/KeyboardCover.h"
#include "events/ListBoxEvents.h"
#include "events/ManualNominationsPanel.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "events/SelectionBar.h"
#include "login/MainForm.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Animation.h"
#include "platform/WorkerThread.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "support/SupportPanel.h"
#include "widgets/FloatAnimation.h"
#include "widgets/ScreenFrame.h"
#include "widgets/ScreenNavigation.h"
#include "widgets/SettleOnInput.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <utility>

TEvents* Events = nullptr;

using EventScreenWidgets::WidgetList;

namespace {
// The longest stretch of the start-up step's rebuild between two turns of the event loop.
constexpr int RebuildSliceMs = 8;

// The timer is a child of its owner, which deletes it, and it is returned stopped. It repeats, so
// a timer meant to fire once has to be stopped by its handler.
QTimer* NewTimer(QObject* owner, const char* name, int interval)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}
} // namespace

TEvents::TEvents(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Events"));
    setWindowTitle(QStringLiteral("Events"));
    // A widget that is not visible yet receives its resize event only before it is shown, so
    // PlaceLayers does not run here, where the layers are still to be built.
    resize(ScreenWidth, ScreenHeight);
    BuildPage();
    BuildSelectionBar();
    BuildLayers();
    BuildEventUpload();
    BuildSummaryAndScheduler();
    new SettleOnInput(this, [this] { return SettleAnimations(); });

    TimerInit = NewTimer(this, "TimerInit", 50);
    connect(TimerInit, &QTimer::timeout, this, &TEvents::TimerInitTimer);
    TimerDownload = NewTimer(this, "TimerDownload", 250);
    connect(TimerDownload, &QTimer::timeout, this, &TEvents::TimerDownloadTimer);
    // Can run from construction on: the scheduler's tick does no work while the screen is hidden.
    TimerDownload->start();
    TimerMakeSureSummaryIsVisible = NewTimer(this, "TimerMakeSureSummaryIsVisible", 100);
    connect(
        TimerMakeSureSummaryIsVisible, &QTimer::timeout, this, &TEvents::TimerMakeSureSummaryIsVisibleTimer);
    TimerMakeSureSummaryIsVisible->start();

    countThread = std::make_unique<WorkerThread>();
    // Starts the count that was asked for while the worker was busy. The flag is cleared before
    // CountAhead runs, so a request that comes during the new count is noted afresh.
    countThread->OnTerminate([this] {
        if (std::exchange(countAgain, false))
            CountAhead();
    });
    // The offline pass replaces the result files of every event: counted at the first showing of the list
    // after it, two hundred files held the tap on "Event Order" for a tenth of a second or more.
    if (QXFile)
        connect(QXFile, &TQXFile::PreparedResultsPlaced, this, &TEvents::CountAhead, Qt::QueuedConnection);

    startup.initialLoadRunning = false;
    // Comes last because it reaches into the widgets of every part built above.
    InitLayout();
}

TEvents::~TEvents()
{
    // An open calendar closes while the screen is still whole: its closing handler reaches the screen.
    if (LayoutChangeDate->DatePicker)
        delete LayoutChangeDate->DatePicker->window();
    FormDestroy();
}

void TEvents::ButtonBackupClick()
{
    LayoutMenuPage->hide();
    SupportPanel->ButtonBackupClick();
}

void TEvents::FormDestroy()
{
    SupportPanel->FormDestroy();
}

void TEvents::InitLayout()
{
    startup.Reset();
    groupedButtons.clear();

    setAutoFillBackground(true);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(0xBE, 0xE0, 0xEA));
    setPalette(fill);
    ImageBG->lower();
    // Each raise puts its layer on top of the ones before, so the list runs from bottom to top:
    // the progress cover lies over the menu and the change-date panel, but under the backup and
    // manual nominations layers.
    for (QWidget* layer : WidgetList { LayoutNoEvents, LayoutMenuPage, LayoutChangeDate, LayoutProgress,
             LayoutDisableSelectEvents, LayoutUploadStatus, LayoutBackup, LayoutManualNominations })
        layer->raise();

    LayoutPage->show();
    LayoutProgress->ShowOpaque();
    LayoutDownloadProgress->show();
    for (QWidget* hidden : WidgetList { LayoutNoEvents, LayoutMenuPage, LayoutChangeDate, LayoutSummary,
             LayoutSelectEvent, LayoutUploadStatus, LayoutBackup, LayoutManualNominations, LayoutSelection,
             LayoutDisableSelectEvents, LayoutUpload, DownloadProgress })
        hidden->hide();
    LayoutMenuPage->InitLayout();

    for (QLabel* label : { LabelDate, LayoutProgress->LabelProgress, LabelDownloadProgress })
        label->clear();
    selectedGroupEvent.reset();

    UtilitiesUi::ApplyLabelTheme(this);
    // These colours are set after the theme has gone over the screen's labels, so that it does not
    // replace them.
    for (QLabel* label : { LayoutMenuPage->LabelVersion, ButtonUpload, LayoutProgress->LabelProgress,
             LayoutSelection->LabelEventHeat, LayoutSelection->LabelAgeGender,
             LayoutSelection->LabelSelectionCounts })
        EventScreenWidgets::SetLabelTextColour(label, Qt::white);
    EventScreenWidgets::SetLabelTextColour(LayoutMenuPage->LabelStaging, Qt::red);

    TabCustom->InitLayout();
    LayoutSelection->InitLayout();
    LayoutSelectEvent->InitLayout();
}

void TEvents::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Running FormShow for it would cover the screen and load everything again.
    if (!event->spontaneous())
        FormShow();
}

void TEvents::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceLayers();
    FormResize();
}

void TEvents::PlaceLayers()
{
    // No layout manages the layers, so each one gets the whole screen by hand at every change of
    // size.
    for (QWidget* layer : WidgetList { ImageBG, LayoutPage, LayoutSummary, LayoutSelectEvent, LayoutMenuPage,
             LayoutChangeDate, LayoutProgress, LayoutDisableSelectEvents, LayoutUploadStatus, LayoutBackup,
             LayoutManualNominations })
        layer->setGeometry(rect());
    // A hidden panel needs no place now, since ShowNoEventsMessage places it when it shows it.
    if (!LayoutNoEvents->isHidden())
        PlaceNoEventsPanel();
}

void TEvents::FormShow()
{
    uploadAllRunning = false;
    // When the start-up object declines the showing, the views stay as they are and TimerInit is
    // not started.
    if (!startup.Show())
        return;

    ProgressBarEmail->hide();
    LayoutDownloadProgress->show();
    DownloadProgress->hide();

    const s_settings& s = QXData->currentSettings;
    LayoutMenuPage->FormShow();
    FollowAllowManual();

    LayoutPage->show();
    LayoutProgress->CoverAtOnce();
    for (QWidget* hidden : WidgetList { LayoutNoEvents, LayoutMenuPage, LayoutChangeDate, LayoutSummary,
             LayoutSelectEvent, LayoutSelection })
        hidden->hide();

    // Taking the stored tab is no change of the official's: nothing is saved.
    {
        const QSignalBlocker quiet(TabControl);
        // The stored index is held within the existing tabs: with three tabs, a stored 7 selects 2
        // and a negative one selects 0.
        TabControl->setCurrentIndex(qBound(0, s.eventListTab, TabControl->count() - 1));
        // Repeated after the stored tab is taken, since that may be the Manual tab where manual
        // entry is not allowed. The move away from it happens under the same blocker.
        FollowAllowManual();
    }

    TabCustom->FollowManualHeadingSettings();

    LayoutSummary->FormShow();
    ShowProgress();
    // The load begins on the timer's tick and not here, which gives the event loop a turn to paint
    // the cover first.
    TimerInit->start();
}

// The Manual tab exists only for centres that allow manual entry.
void TEvents::FollowAllowManual()
{
    const bool allowManual = QXData->currentSettings.allowManual;
    LayoutMenuPage->LayoutAllowManual->setVisible(allowManual);
    // The Manual tab is left before it is hidden; otherwise Qt would choose the next current tab
    // itself, and that need not be the grouped one.
    if (!allowManual && TabControl->currentIndex() == TabCustomIndex)
        TabControl->setCurrentIndex(TabGroupedIndex);
    TabControl->setTabVisible(TabCustomIndex, allowManual);
}

bool TEvents::ManualTabCurrent() const
{
    return TabControl->currentIndex() == TabCustomIndex;
}

void TEvents::ShowProgress()
{
    LayoutProgress->ShowProgress();
}

void TEvents::HideProgress()
{
    // Callers such as RebuildViews end with this call even in the middle of the start-up step; the
    // cover then stays until a call made after the flag is cleared.
    if (!startup.initialLoadRunning)
        LayoutProgress->HideProgress();
}

bool TEvents::SettleAnimations()
{
    // A nomination row shrinking away is left to run: the rows below close up under the finger, so a tap
    // belongs to the row it lands on now.
    QList<FloatAnimation*> animations = findChildren<FloatAnimation*>(Qt::FindDirectChildrenOnly);
    // The stars' animations are children of the stars themselves, so the search among the screen's
    // direct children does not find them.
    for (const QLabel* star : { TabCustom->ImageIsFavourite, TabCustom->ImageIsNotFavourite })
        animations += star->findChildren<FloatAnimation*>(Qt::FindDirectChildrenOnly);
    // The parts' own slides and fades: the selection bar's, the picker's, the drawer's, the change-date
    // panel's, the summary's and the nominations'.
    for (const QWidget* part : WidgetList { LayoutSelection, LayoutSelectEvent, LayoutMenuPage,
             LayoutChangeDate, LayoutSummary, LayoutManualNominations })
        animations += part->findChildren<FloatAnimation*>(Qt::FindDirectChildrenOnly);
    bool settled = false;
    // The end of one change can start another (the summary's slide brings the selection bar back).
    for (bool ended = true; ended;) {
        // Passes repeat until one of them ends nothing. Complete stands on the left of the "or" so
        // that it is called for every animation, even after one has already ended in this pass.
        ended = false;
        for (FloatAnimation* animation : animations)
            ended = animation->Complete() || ended;
        settled = settled || ended;
    }
    // SettleFade comes first for the same reason: with settled on the left, a finished slide would
    // leave the cover's fade running.
    return LayoutProgress->SettleFade() || settled;
}

void TEvents::TimerInitTimer()
{
    // Stopped before the work, because a rebuild in the start-up step turns the event loop, where
    // a timer still running would start the step a second time.
    TimerInit->stop();
    startup.TimerInitTimer();
}

void TEvents::LocalFilesLoaded()
{
    startup.LocalFilesLoaded();
}

void TEvents::BuildEventLists(bool afterRefresh)
{
    startup.BuildEventLists(afterRefresh);
}

ProgressTarget* TEvents::ProgressLabel()
{
    return LayoutProgress->ProgressLabel();
}

bool TEvents::HasEventItems() const
{
    return ListBox->count() > 0;
}

void TEvents::ShowWorkingDay()
{
    LabelDate->setText(
        QLocale::system().toString(QXData->currentSettings.current_date.date(), QLocale::ShortFormat));
    // Hidden until RefreshEventItems finds an event with something to upload.
    LayoutUpload->hide();
}

void TEvents::BuildPickerLists()
{
    LayoutSelectEvent->BuildEventTypeLists();
    LayoutSelectEvent->BuildFavouritesList();
}

void TEvents::BuildMemberLists()
{
    TabCustom->BuildMemberData();
    TabCustom->BuildSelectors();
}

void TEvents::RebuildViews()
{
    FollowAllowManual();
    HideNoEventsMessage();
    ClearViews();
    // Behind the start-up step's overlay the views are built in slices, the screen repainting between.
    QElapsedTimer slice;
    slice.start();
    // The events as they stand now: the turns of the event loop must not pull the list from under the loop.
    const RecordList<t_event_guids> events = QXData->eventGuidList;
    for (const auto& entry : events) {
        ShowProgress();
        AddEvent(entry.second);
        // Outside the start-up step the loop runs through without a turn of the event loop, so
        // nothing else can act on half-built views.
        if (startup.initialLoadRunning && slice.elapsed() >= RebuildSliceMs) {
            // Taps and keys are held back by Qt and delivered later, so none of them lands on a
            // view that is still being built.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
    }
    ShowNoEventsMessage();
    LayoutMenuPage->LabelMembersLoaded->setText(QString::number(QXData->memberList.Count()));
    LayoutMenuPage->LabelCRsLoaded->setText(QString::number(QXData->crList.Count()));
    LayoutMenuPage->LabelPBsLoaded->setText(QString::number(QXData->pbList.Count()));
    LayoutMenuPage->LabelEventsLoaded->setText(QString::number(QXData->eventGuidList.Count()));
    UpdateSelectionBar();
    // Sections are measured once, after the last event has been added, and not after each one.
    if (QWidget* content = LayoutGrouped->widget())
        for (QWidget* section : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            MeasureGroupSection(section, true);
    // Rebuilt views start from their first event.
    LayoutGrouped->verticalScrollBar()->setValue(0);
    ListBox->scrollToTop();
    TabCustom->update();
    HideProgress();
}

void TEvents::ClearViews()
{
    // Only the direct children are listed, because deleting a section deletes what is inside it. A
    // recursive list would go on to pointers that are already gone.
    if (QWidget* content = LayoutGrouped->widget())
        for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    groupedButtons.clear();
    ListBox->clear();
}

void TEvents::CountAhead()
{
    // One run at a time: a request during a run is only noted, and the handler set in the
    // constructor starts the next run. Several requests meanwhile lead to one further run, which
    // reads the event list anew.
    if (countThread->IsRunning()) {
        countAgain = true;
        return;
    }
    // Collected here, before the worker starts, and moved into its function, so the worker itself
    // does not read the store's event list.
    std::vector<TQXFile::ResultFileState> files = EventItemRules::FilesToCount(QXData->eventGuidList);
    if (files.empty())
        return;
    countThread->Run([files = std::move(files)](WorkerThread& thread) {
        std::vector<std::pair<TQXFile::ResultFileState, EventItemRules::Counts>> counted;
        for (const TQXFile::ResultFileState& file : files) {
            // A stopped run keeps none of its counts, since they are handed over together only
            // after the last file.
            if (thread.StopRequested())
                return;
            counted.push_back(EventItemRules::CountFile(file));
        }
        // The function uses the worker's local list by reference, so it has to finish before the
        // worker's function returns.
        thread.Synchronize([&] {
            for (const auto& [state, counts] : counted)
                EventItemRules::KeepCounts(state, counts);
        });
    });
}

void TEvents::RefreshEventItems()
{
    for (int i = 0; i < ListBox->count(); ++i) {
        auto* item = qobject_cast<TListBoxEvents*>(ListBox->itemWidget(ListBox->item(i)));
        // A row whose widget is missing or of another type is passed over.
        if (!item)
            continue;
        item->UpdateCounts();
        // One event with its upload button shown is enough to show the screen's own. Nothing here
        // hides it again; ShowWorkingDay does that.
        if (item->ButtonUpload.shown)
            LayoutUpload->show();
    }
    UpdateSelectionBar();
    HideProgress();
    ShowNoEventsMessage();
    // Taking the effect off, which also deletes it, leaves the star drawn normally instead of
    // part-way through a fade.
    TabCustom->ImageIsFavourite->setGraphicsEffect(nullptr);
    TabCustom->ImageIsNotFavourite->setGraphicsEffect(nullptr);
    // The type is looked up by the text on the label. When there is none, both stars stay as they
    // are; otherwise exactly one of them is set to show.
    if (const auto type = QXData->GetEvent(TabCustom->LabelSelectedEvent->text())) {
        const bool favourite = QXData->favouriteEventList.Find(type->ToString()) != nullptr;
        TabCustom->ImageIsFavourite->setVisible(favourite);
        TabCustom->ImageIsNotFavourite->setVisible(!favourite);
    }
}

void TEvents::ShowNoEventsMessage()
{
    const QString text = EventsStartup::NoEventsText(ManualTabCurrent(), HasEventItems());
    // An empty text means there is nothing to report for the current tab, so a message left from
    // before is taken away.
    if (text.isEmpty()) {
        HideNoEventsMessage();
        return;
    }
    LabelNoEvents->setText(text);
    LayoutNoEvents->show();
    PlaceNoEventsPanel();
}

// Covers exactly the list area of the tabs, leaving the tab headers free.
void TEvents::PlaceNoEventsPanel()
{
    // Without a current page the grouped list's area serves instead.
    QWidget* area = TabControl->currentWidget() ? TabControl->currentWidget() : LayoutGrouped;
    // The page's corner is converted to the screen's coordinates, in which the panel is placed: a
    // page at (0, 40) within a tab control at (10, 100) gives (10, 140).
    LayoutNoEvents->setGeometry(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
}

void TEvents::HideNoEventsMessage()
{
    LayoutNoEvents->hide();
}

void TEvents::ShowManualNominationsButton(bool visible)
{
    LayoutMenuPage->ButtonManualNominations->setVisible(visible);
}

void TEvents::SignOut()
{
    ButtonSignOutClick();
}

void TEvents::ButtonMenuClick()
{
    LayoutMenuPage->ShowMenu();
}

// A sign-out or an upload while a request waits would let the old login's reply land in the next user's
// lists, or give the web client a second operation.
void TEvents::FollowWebBusy(bool busy)
{
    // The first call with a web client makes the connection and later calls skip it. Connected
    // again each time, the handler would run several times for one change.
    if (!webBusyFollowed && QXWeb) {
        webBusyFollowed = true;
        connect(QXWeb, &TQXWeb::BusyChanged, this, &TEvents::FollowWebBusy);
    }
    for (QWidget* control : WidgetList { LayoutMenuPage->ButtonSignOut, LayoutMenuPage->ButtonResyncAll,
             LayoutChangeDate->LayoutDateConfirm, LayoutMenuPage->ButtonBackup, LayoutUpload })
        control->setEnabled(!busy);
}

// The session ends first, then the views and selectors are emptied and the layout returns to its
// starting state, so the next user finds nothing of this one's lists. The login appears before
// this screen hides.
void TEvents::ButtonSignOutClick()
{
    EventsStartup::EndSession();
    ClearViews();
    TabCustom->DeleteSelectors();
    InitLayout();
    ScreenNavigation::ShowLogin();
    hide();
}

void TEvents::ButtonRefreshClick()
{
    ShowProgress();
    LayoutProgress->LabelProgress->setText(QStringLiteral("Refreshing events..."));
    LayoutMenuPage->ButtonRefreshEventsClick();
    HideProgress();
}

void TEvents::FormKeyDown(int& key)
{
    if (key != HardwareBackKey)
        return;
    // Zero tells the caller that the key has been used. It is set even when no layer is open, so
    // the back key does not leave this screen.
    key = 0;
    // The menu stays open while one of its refreshes is pending. The tests are independent of each
    // other, so one press closes every layer that is open, not just the top one.
    if (!LayoutMenuPage->isHidden() && !LayoutMenuPage->RefreshPending())
        LayoutMenuPage->HideMenu();
    if (!LayoutChangeDate->isHidden())
        LayoutChangeDate->ButtonCancelClick();
    if (!LayoutSelectEvent->isHidden())
        LayoutSelectEvent->ButtonCancelEventSelectClick();
    if (!LayoutSummary->isHidden())
        LayoutSummary->ButtonBackClick();
}

void TEvents::keyPressEvent(QKeyEvent* event)
{
    // Other keys are passed on as 0, which FormKeyDown ignores.
    int key = event->key() == Qt::Key_Back ? HardwareBackKey : 0;
    FormKeyDown(key);
    // The back key is accepted whatever FormKeyDown did, which keeps the platform's default
    // handling from following; other keys go on to QWidget.
    if (event->key() == Qt::Key_Back)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TEvents::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Closing this screen closes the splash window too, if there is one.
    if (QWidget* splash = ScreenNavigation::Splash())
        splash->close();
}

void TEvents::FormResize()
{
    // The side margin grows in steps: 0 at a width of 499, 5 from 500 to 699, and 10 from 700.
    const int margin = width() < 500 ? 0 : width() < 700 ? 5 : 10;
    // The present margins are read first so that the top and bottom ones are kept.
    QMargins margins = LayoutMain->layout()->contentsMargins();
    margins.setLeft(margin);
    margins.setRight(margin);
    LayoutMain->layout()->setContentsMargins(margins);
    LayoutManualNominations->FormResize();
}
