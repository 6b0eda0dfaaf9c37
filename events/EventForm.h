#pragma once
#include "events/EventItemRules.h"
#include "events/EventsStartup.h"
#include "model/RecordList.h"
#include "model/Records.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <memory>

class ChangeDatePanel;
class DownloadScheduler;
class DownloadSchedulerView;
class EventMenu;
class EventPicker;
class EventsSchedulerView;
class FloatAnimation;
class QListWidgetItem;
class GroupSection;
class GroupedCell;
class KeyboardCover;
class ManualSelection;
class ProgressOverlay;
class SelectionBar;
class ManualNominationsPanel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class SummaryPage;
class TListBoxEvents;
class WorkerThread;
class TSelectButton;
class TSupportPanel;
class UploadStatusPanel;

// The events screen, the home screen once an official is signed in. Its start-up rules live in
// EventsStartup; this class builds the layers and renders what the rules decide.
class TEvents : public QWidget, public EventsScreenView {
    Q_OBJECT
public:
    explicit TEvents(QWidget* parent = nullptr);
    ~TEvents() override;

    void InitLayout();
    void FormShow();
    void ShowProgress() override;
    void HideProgress() override;
    void TimerInitTimer();
    void LocalFilesLoaded();
    void BuildEventLists(bool afterRefresh);
    void RefreshEventItems() override;
    void ShowNoEventsMessage();
    void HideNoEventsMessage();
    // The five steps of a sign-out: login state, store lists, views, initial layout, the login screen.
    void ButtonSignOutClick();
    // "Backup Files": the support panel packs the data folder and offers to send it.
    void ButtonBackupClick();
    // Stops the support tool's workers and deletes its archive.
    void FormDestroy();

    // The grouped view, the Event Order list and the selection bar.
    void AddEvent(const std::shared_ptr<t_event_guids>& event);
    void AddGroupedEvent(const std::shared_ptr<t_event_guids>& event);
    void AddEventOrderItem(const std::shared_ptr<t_event_guids>& event);
    void GroupedCellClick(GroupedCell* cell);
    void MeasureGroupSection(QWidget* section, bool sort);
    void GroupSectionResize(QWidget* section);
    void LayoutGroupedViewportPositionChange(int newTop);
    void UpdateSelectionBar();
    void UpdateGroupedSelectionBar();
    void UpdateManualSelectionBar();
    void TabControlChange();
    QList<GroupSection*> GroupSections() const;
    // The buttons of one group key, in the order they were added; empty for an unknown key.
    QList<TSelectButton*> GroupButtons(const QString& key) const;

    // The bar's arrow and summary and the Event Order items' hooks.
    void ImageGroupedClick();
    void ButtonSummaryClick();
    void ShowItemSummary(TListBoxEvents* item);
    bool CanUploadItem(TListBoxEvents* item);
    void ItemUploaded(TListBoxEvents* item);

    // Openings, showings of the summary page and the download scheduler (EventOpeners.cpp).
    void ListBoxItemClick(QListWidgetItem* item);
    void ShowGroupSummary(bool animate);
    DownloadScheduler& Scheduler() { return *scheduler; }
    FloatAnimation* FloatAnimationMovePage = nullptr;
    void OpenItemEvent(TListBoxEvents* item);
    void OpenRace(const RecordList<t_event_guids>& events, const QString& name, const QString& heatText,
        const QString& guidText, const std::shared_ptr<t_event_data>& eventType, bool manualTab);
    // May show the feedback form when feedback is due.
    void PromptFeedback();

    // Uploads from the Event Order list, the Upload Status overlay and the feedback prompt.
    static int ListBoxCompare(TListBoxEvents* item1, TListBoxEvents* item2);
    // "Upload All": every item with something to send, in list order, up to the first failure.
    void ButtonUploadClick();
    void ShowUploadStatus(const EventUploadRecords& records);
    void LayoutSubUploadStatusCloseClick();
    bool UploadStatusShown() const;
    UploadStatusPanel* UploadStatus() const { return uploadStatusPanel; }
    // Last feedback on an earlier calendar day than now.
    static bool FeedbackDue(const QDateTime& lastFeedback, const QDateTime& now);
    bool FeedbackDue() const;

    // The hand-overs of the menu drawer and the smaller overlays.
    void ButtonMenuClick();
    void ButtonRefreshClick();
    // The platform's hardware back key; it is consumed (key becomes 0).
    static constexpr int HardwareBackKey = 137;
    void FormKeyDown(int& key);
    void FormResize();
    // Follows the web client's busy state: what changes the login, the day's lists or the data folder
    // waits until the client is idle.
    void FollowWebBusy(bool busy);

    void ButtonManualNominationsClick();
    void FormActivate();

    EventsStartup& Startup() { return startup; }
    const EventsStartup& Startup() const { return startup; }
    bool ManualTabCurrent() const;

    static constexpr int TabGroupedIndex = 0;
    static constexpr int TabEventOrderIndex = 1;
    static constexpr int TabCustomIndex = 2;

    // Layers, in the order InitLayout stacks them (the pages below the overlays).
    QLabel* ImageBG = nullptr;
    QWidget* LayoutPage = nullptr;
    SummaryPage* LayoutSummary = nullptr;
    EventPicker* LayoutSelectEvent = nullptr;
    QWidget* LayoutNoEvents = nullptr;
    EventMenu* LayoutMenuPage = nullptr;
    ChangeDatePanel* LayoutChangeDate = nullptr;
    ProgressOverlay* LayoutProgress = nullptr;
    KeyboardCover* LayoutDisableSelectEvents = nullptr;
    QWidget* LayoutUploadStatus = nullptr;
    QWidget* LayoutBackup = nullptr;
    ManualNominationsPanel* LayoutManualNominations = nullptr;

    // The page.
    QWidget* LayoutTopMenu = nullptr;
    QPushButton* ButtonMenu = nullptr;
    QWidget* LayoutUpload = nullptr;
    QLabel* ButtonUpload = nullptr;
    QWidget* LayoutMain = nullptr;
    QWidget* LayoutEventTitle = nullptr;
    QLabel* LabelDate = nullptr;
    QPushButton* ButtonChangeDateMain = nullptr;
    QLabel* LabelTitle = nullptr;
    QWidget* LayoutEvents = nullptr;
    QTabWidget* TabControl = nullptr;
    QWidget* TabGrouped = nullptr;
    QWidget* TabEventOrder = nullptr;
    ManualSelection* TabCustom = nullptr;
    QScrollArea* LayoutGrouped = nullptr;
    QListWidget* ListBox = nullptr;
    QWidget* LayoutDownloadProgress = nullptr;
    QProgressBar* DownloadProgress = nullptr;
    QLabel* LabelDownloadProgress = nullptr;
    SelectionBar* LayoutSelection = nullptr;

    // The no-events panel.
    QWidget* PanelNoEvents = nullptr;
    QLabel* LabelNoEvents = nullptr;
    QPushButton* ButtonRefresh = nullptr;

    // The backup layer.
    QProgressBar* ProgressBarEmail = nullptr;
    TSupportPanel* SupportPanel = nullptr;

    QTimer* TimerInit = nullptr;
    QTimer* TimerDownload = nullptr;
    QTimer* TimerMakeSureSummaryIsVisible = nullptr;

    // EventsScreenView
    ProgressTarget* ProgressLabel() override;
    bool HasEventItems() const override;
    void ShowWorkingDay() override;
    void BuildPickerLists() override;
    void BuildMemberLists() override;
    void RebuildViews() override;
    void ShowManualNominationsButton(bool visible) override;
    void SignOut() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPage();
    void BuildSelectionBar();
    void BuildLayers();
    void PlaceLayers();
    void FollowAllowManual();
    // Empties the grouped view and the Event Order list.
    void ClearViews();
    void PlaceNoEventsPanel();
    // Ends at once every slide and fade of the screen that would move or cover what a tap lands on; false
    // when none was running.
    bool SettleAnimations();
    void TimerDownloadTimer();
    void TimerMakeSureSummaryIsVisibleTimer();

    // The picker's hand-overs (its opening from the Manual heading, the chosen event) and its place in the
    // Tab order.
    void ConnectPicker();
    bool webBusyFollowed = false;
    EventsStartup startup { *this };

    // Openings, the page's slide under the picker and the summary, their hand-overs and the scheduler.
    friend class EventsSchedulerView;
    void BuildSummaryAndScheduler();
    // The summary's race button: its events open again.
    void OpenSummaryRace(const RecordList<t_event_guids>& summaryEvents);
    void OpenGroupedSelection();
    void OpenManualSelection();
    // Adds the centre record to the results screen's current records, once.
    void AddCentreRecord(const QString& eventName, const QString& gender, const QString& age);
    // Counts the events' result files that changed on a worker, so that a showing of the list finds them
    // known; asked again while it runs, it runs once more after.
    void CountAhead();
    std::unique_ptr<WorkerThread> countThread;
    bool countAgain = false;
    std::unique_ptr<DownloadSchedulerView> schedulerView;
    std::unique_ptr<DownloadScheduler> scheduler;

    QList<QPair<QString, QList<TSelectButton*>>> groupedButtons;
    std::shared_ptr<t_event_guids> selectedGroupEvent;
    bool uploadAllRunning = false;

    // Uploads from the Event Order list.
    void BuildEventUpload();
    // Upload All is disabled while the web client is busy.
    void FollowWebClient();
    EventUploadRecords uploadAllResults;
    UploadStatusPanel* uploadStatusPanel = nullptr;
};

extern TEvents* Events;
