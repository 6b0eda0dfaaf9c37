#pragma once
#include "events/EventItemRules.h"
#include "events/EventsStartup.h"
#include "model/RecordList.h"
#include "model/Records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class ActivityIndicator;
class DownloadScheduler;
class DownloadSchedulerView;
class EventPicker;
class EventsSchedulerView;
class FloatAnimation;
class QListWidgetItem;
class GroupSection;
class GroupedCell;
class ManualSelection;
class FittedProgress;
class QCheckBox;
class QCalendarWidget;
class QDateEdit;
class QGraphicsOpacityEffect;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QVariantAnimation;
class TListBoxEvents;
class TResultManual;
class WorkerThread;
class t_result;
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
    void FloatAnimationHideProgressFinish();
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
    void ShowSelectionBar();
    void HideSelectionBar();
    void SelectionBarHidden();
    void TabControlChange();
    QList<GroupSection*> GroupSections() const;
    // The buttons of one group key, in the order they were added; empty for an unknown key.
    QList<TSelectButton*> GroupButtons(const QString& key) const;
    bool SelectionBarShown() const { return selectionBarShown; }

    // The bar's arrow and summary and the Event Order items' hooks.
    void ImageGroupedClick();
    void ButtonSummaryClick();
    void ShowItemSummary(TListBoxEvents* item);
    bool CanUploadItem(TListBoxEvents* item);
    void ItemUploaded(TListBoxEvents* item);
    void LayoutSummaryHeaders();

    // Openings and summaries.
    void OpenItemEvent(TListBoxEvents* item);
    void OpenRace(const RecordList<t_event_guids>& events, const QString& name, const QString& heatText,
        const QString& guidText, const std::shared_ptr<t_event_data>& eventType, bool manualTab);
    void ShowEventsSummary(const RecordList<t_event_guids>& events, bool animate);
    void ShowResultsSummary(const RecordList<t_result>& results);
    void ShowManualSummary(const QString& name, const QString& heatText,
        const std::vector<std::shared_ptr<TResultManual>>& rows);
    // Slides the summary page out (also the hardware Back key).
    void ButtonBackClick();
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

    // The virtual keyboard, the menu drawer, the change of working day and the smaller overlays.
    // bounds is the keyboard's rectangle on the screen.
    void FormVirtualKeyboardShown(const QRect& bounds);
    void FormVirtualKeyboardHidden();
    void AvoidKeyboard();
    void RestoreKeyboardScroll();
    void LayoutDisableSelectEventsClick();
    QRect KeyboardBounds() const { return keyboardBounds; }

    void ButtonMenuClick();
    void ShowMenu();
    void HideMenu();
    void PanelMenuClick();
    void ShowChangeDate();
    void ButtonCancelClick();
    void ButtonConfirmClick();
    void ButtonResyncAllClick();
    void ButtonRefreshMembersClick();
    void ButtonRefreshCRsClick();
    void ButtonRefreshPBsClick();
    void ButtonRefreshEventsClick();
    void ButtonRefreshClick();
    void CheckBoxAutoUploadChange();
    void CheckBoxFieldCountBackChange();
    void CheckBoxStartNominatedChange();
    void CheckBoxShowManualHeatSelectionChange();
    void CheckBoxShowManualDivisionSelectionChange();
    void CheckBoxSimpleHJChange();
    // The platform's hardware back key; it is consumed (key becomes 0).
    static constexpr int HardwareBackKey = 137;
    void FormKeyDown(int& key);
    void FormResize();
    // Follows the web client's busy state: what changes the login, the day's lists or the data folder
    // waits until the client is idle.
    void FollowWebBusy(bool busy);

    void ButtonManualNominationsClick();
    void ShowManualNominations();
    void LayoutManualNominationsCloseClick();
    void NominationDeleteClick(int row);
    void FinishNominationDeletions();
    void ButtonLogsClick();
    void ButtonDateChangeClick();
    void DateEditClosePicker();
    void LayoutChangeDateCenterResize();
    void FormActivate();

    QWidget* PanelMenu = nullptr;
    QWidget* LayoutMenu = nullptr;
    QPushButton* ButtonSignOut = nullptr;
    QPushButton* ButtonResyncAll = nullptr;
    QPushButton* ButtonChangeDate = nullptr;
    QPushButton* ButtonLogs = nullptr;
    QPushButton* ButtonRefreshMembers = nullptr;
    QPushButton* ButtonRefreshCRs = nullptr;
    QPushButton* ButtonRefreshPBs = nullptr;
    QPushButton* ButtonRefreshEvents = nullptr;
    QProgressBar* ProgressBarMembers = nullptr;
    QProgressBar* ProgressBarCRs = nullptr;
    QProgressBar* ProgressBarPBs = nullptr;
    QProgressBar* ProgressBarEvents = nullptr;
    FloatAnimation* FloatAnimationShowHideMenu1 = nullptr;
    FloatAnimation* FloatAnimationShowHideMenu2 = nullptr;

    QWidget* LayoutChangeDateCenter = nullptr;
    QLabel* LabelChangeDate = nullptr;
    QPushButton* ButtonDateChange = nullptr;
    QDateEdit* DateEdit = nullptr;
    // Built when the official first opens it: the calendar alone took a third of the screen's construction.
    QCalendarWidget* DatePicker = nullptr;
    QPushButton* LayoutDateCancel = nullptr;
    QPushButton* LayoutDateConfirm = nullptr;
    FloatAnimation* FloatAnimationHideChangeDate = nullptr;

    QWidget* LayoutSubManualNominations = nullptr;
    QListWidget* ListViewNominations = nullptr;
    QPushButton* LayoutManualNominationsClose = nullptr;
    FloatAnimation* FloatAnimationShowHideManualNominations1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    // Openings, the summary page and the download scheduler (EventOpeners.cpp, EventSummary.cpp).
    void ListBoxItemClick(QListWidgetItem* item);
    void ImageSummaryRaceClick();
    void ShowGroupSummary(bool animate);
    void FloatAnimationMoveSummaryFinish();
    bool SummaryShown() const { return summaryShown; }
    const RecordList<t_event_guids>& SummaryEvents() const { return summaryEvents; }
    DownloadScheduler& Scheduler() { return *scheduler; }
    QWidget* LayoutBack = nullptr;
    QPushButton* ButtonBack = nullptr;
    QPushButton* ImageSummaryRace = nullptr;
    QLabel* LabelSummary = nullptr;
    QLabel* LabelSubSummary = nullptr;
    QWidget* SummaryHeaders = nullptr;
    QWidget* HeaderCellPlace = nullptr;
    QWidget* HeaderCellID = nullptr;
    QWidget* HeaderCellAG = nullptr;
    QWidget* HeaderCellMember = nullptr;
    QWidget* HeaderCellResult = nullptr;
    QLabel* HeaderLabelPlace = nullptr;
    QLabel* HeaderLabelID = nullptr;
    QLabel* HeaderLabelAG = nullptr;
    QLabel* HeaderLabelMember = nullptr;
    QLabel* HeaderLabelResult = nullptr;
    QListWidget* ListViewSummary = nullptr;
    FloatAnimation* FloatAnimationMovePage = nullptr;
    FloatAnimation* FloatAnimationMoveSummary = nullptr;

    EventsStartup& Startup() { return startup; }
    const EventsStartup& Startup() const { return startup; }
    bool ManualTabCurrent() const;

    static constexpr int TabGroupedIndex = 0;
    static constexpr int TabEventOrderIndex = 1;
    static constexpr int TabCustomIndex = 2;

    // Layers, in the order InitLayout stacks them (the pages below the overlays).
    QLabel* ImageBG = nullptr;
    QWidget* LayoutPage = nullptr;
    QWidget* LayoutSummary = nullptr;
    EventPicker* LayoutSelectEvent = nullptr;
    QWidget* LayoutNoEvents = nullptr;
    QWidget* LayoutMenuPage = nullptr;
    QWidget* LayoutChangeDate = nullptr;
    QWidget* LayoutProgress = nullptr;
    QWidget* LayoutDisableSelectEvents = nullptr;
    QWidget* LayoutUploadStatus = nullptr;
    QWidget* LayoutBackup = nullptr;
    QWidget* LayoutManualNominations = nullptr;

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
    QWidget* LayoutSelection = nullptr;
    QPushButton* Image = nullptr;
    QLabel* LabelEventHeat = nullptr;
    QPushButton* ButtonSummary = nullptr;
    QLabel* LabelAgeGender = nullptr;
    QLabel* LabelSelectionCounts = nullptr;
    FloatAnimation* FloatAnimationSelectionShow = nullptr;
    FloatAnimation* FloatAnimationSelectionHide = nullptr;

    // The no-events panel and the progress overlay.
    QWidget* PanelNoEvents = nullptr;
    QLabel* LabelNoEvents = nullptr;
    QPushButton* ButtonRefresh = nullptr;
    QWidget* PanelProgress = nullptr;
    ActivityIndicator* AniIndicator = nullptr;
    QLabel* LabelProgress = nullptr;

    // The menu's controls that the start-up sets.
    QLabel* LabelVersion = nullptr;
    QLabel* LabelStaging = nullptr;
    QLabel* LabelUser = nullptr;
    QLabel* LabelMembersLoaded = nullptr;
    QLabel* LabelCRsLoaded = nullptr;
    QLabel* LabelPBsLoaded = nullptr;
    QLabel* LabelEventsLoaded = nullptr;
    QWidget* LayoutProgressBarMembers = nullptr;
    QWidget* LayoutProgressBarCRs = nullptr;
    QWidget* LayoutProgressBarPBs = nullptr;
    QWidget* LayoutProgressBarEvents = nullptr;
    QCheckBox* CheckBoxAutoUpload = nullptr;
    QCheckBox* CheckBoxStartNominated = nullptr;
    QCheckBox* CheckBoxFieldCountBack = nullptr;
    QWidget* LayoutAllowManual = nullptr;
    QCheckBox* CheckBoxShowManualHeatSelection = nullptr;
    QCheckBox* CheckBoxShowManualDivisionSelection = nullptr;
    QCheckBox* CheckBoxSimpleHJ = nullptr;
    QPushButton* ButtonManualNominations = nullptr;
    QProgressBar* ProgressBarEmail = nullptr;
    QPushButton* ButtonBackup = nullptr;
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
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPage();
    void BuildSelectionBar();
    void ShowBarTexts(const QString& eventHeat, const QString& ageGender, const QString& counts);
    void AnimateSelectionBar(FloatAnimation* animation, int to);
    void BuildLayers();
    void BuildMenu();
    void PlaceLayers();
    void FollowAllowManual();
    // Empties the grouped view and the Event Order list.
    void ClearViews();
    void PlaceNoEventsPanel();
    void FadeProgress(qreal to, int milliseconds);
    // Ends at once every slide and fade of the screen that would move or cover what a tap lands on; false
    // when none was running.
    bool SettleAnimations();
    void TimerDownloadTimer();
    void TimerMakeSureSummaryIsVisibleTimer();

    // The picker's hand-overs (its opening from the Manual heading, the page's slide, the chosen event) and
    // its place in the Tab order.
    void ConnectPicker();
    void BuildKeyboardAvoidance();
    void BuildChangeDate();
    void BuildDatePicker();
    void BuildManualNominations();
    bool RefreshPending() const;
    void RequestRefresh(bool& flag, QWidget* layout, QProgressBar* bar);
    void SaveSettingsShowingFailure();
    bool webBusyFollowed = false;
    EventsStartup startup { *this };

    // Openings, the summary page and the download scheduler.
    friend class EventsSchedulerView;
    void BuildSummaryAndScheduler();
    void BuildSummaryPage();
    struct SummaryLine {
        int place = 0;
        QString memberID;
        QString ageGender;
        QString name;
        QString resultText;
    };
    // The line of a placed result; member, when the store knows it, is set to its member.
    static SummaryLine SummaryLineFor(
        const t_result& result, std::shared_ptr<t_member_data>* member = nullptr);
    // The list holds exactly these lines, ordered by place, equal places in their order here.
    void FillSummaryList(std::vector<SummaryLine> lines);
    // The form shown again for a results screen's hand-back, with the page or the summary.
    void ShowFormForSummary(bool hasRows);
    void ShowSummaryAtOnce();
    // The end of a members or manual summary: its age groups and genders as the subtitle, no arrow.
    void ShowRowsSummary(QStringList groups);
    void SlideSummary(bool in);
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
    std::unique_ptr<ProgressTarget> progressLabel;
    QGraphicsOpacityEffect* progressOpacity = nullptr;
    QPointer<QVariantAnimation> progressFade;

    QList<QPair<QString, QList<TSelectButton*>>> groupedButtons;
    std::shared_ptr<t_event_guids> selectedGroupEvent;
    RecordList<t_event_guids> summaryEvents;
    bool summaryShown = false;
    bool selectionBarShown = false;
    bool selectionBarRecheck = false;
    QRect keyboardBounds;
    bool scrolledForKeyboard = false;
    QScrollArea* keyboardScrollBox = nullptr;
    bool uploadAllRunning = false;
    QString zipPath;
    QString zipDisplayName;
    QString mailResult;
    QString zipError;
    QString uploadResult;
    QString refreshTokenLocation;
    QString accessTokenLocation;
    QString uploadFileLocation;
    double uploadSize = 0;

    // Uploads from the Event Order list.
    void BuildEventUpload();
    // Upload All is disabled while the web client is busy.
    void FollowWebClient();
    EventUploadRecords uploadAllResults;
    UploadStatusPanel* uploadStatusPanel = nullptr;
};

extern TEvents* Events;
