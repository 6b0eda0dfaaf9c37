#pragma once
#include <QWidget>

class FloatAnimation;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
struct PendingRequests;

// The events screen's menu drawer over its dimmed panel: the official, the day's lists and their refreshes,
// the settings' check boxes and the ways to the other tools. What reaches past the drawer it leaves to the
// screen through its signals.
class EventMenu : public QWidget {
    Q_OBJECT
public:
    // The refresh buttons raise the scheduler's requests.
    EventMenu(QWidget* screen, PendingRequests& pendingRequests);

    // The screen's InitLayout and FormShow for the drawer.
    void InitLayout();
    void FormShow();

    void ShowMenu();
    void HideMenu();
    void PanelMenuClick();
    // A list's refresh is waiting for the download scheduler.
    bool RefreshPending() const;
    void ButtonResyncAllClick();
    void ButtonRefreshMembersClick();
    void ButtonRefreshCRsClick();
    void ButtonRefreshPBsClick();
    void ButtonRefreshEventsClick();
    void ButtonLogsClick();
    void CheckBoxAutoUploadChange();
    void CheckBoxFieldCountBackChange();
    void CheckBoxStartNominatedChange();
    void CheckBoxShowManualHeatSelectionChange();
    void CheckBoxShowManualDivisionSelectionChange();
    void CheckBoxSimpleHJChange();

    // The dimmed panel and the drawer.
    QWidget* PanelMenu = nullptr;
    QWidget* LayoutMenu = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelStaging = nullptr;
    QLabel* LabelUser = nullptr;
    QPushButton* ButtonSignOut = nullptr;
    QPushButton* ButtonResyncAll = nullptr;
    QPushButton* ButtonChangeDate = nullptr;
    QPushButton* ButtonManualNominations = nullptr;
    QPushButton* ButtonLogs = nullptr;
    QPushButton* ButtonBackup = nullptr;
    FloatAnimation* FloatAnimationShowHideMenu1 = nullptr;
    FloatAnimation* FloatAnimationShowHideMenu2 = nullptr;

    // The day's lists: their counts, refresh buttons and the progress covering a row while it refreshes.
    QLabel* LabelMembersLoaded = nullptr;
    QLabel* LabelCRsLoaded = nullptr;
    QLabel* LabelPBsLoaded = nullptr;
    QLabel* LabelEventsLoaded = nullptr;
    QPushButton* ButtonRefreshMembers = nullptr;
    QPushButton* ButtonRefreshCRs = nullptr;
    QPushButton* ButtonRefreshPBs = nullptr;
    QPushButton* ButtonRefreshEvents = nullptr;
    QWidget* LayoutProgressBarMembers = nullptr;
    QWidget* LayoutProgressBarCRs = nullptr;
    QWidget* LayoutProgressBarPBs = nullptr;
    QWidget* LayoutProgressBarEvents = nullptr;
    QProgressBar* ProgressBarMembers = nullptr;
    QProgressBar* ProgressBarCRs = nullptr;
    QProgressBar* ProgressBarPBs = nullptr;
    QProgressBar* ProgressBarEvents = nullptr;

    // The settings.
    QCheckBox* CheckBoxAutoUpload = nullptr;
    QCheckBox* CheckBoxStartNominated = nullptr;
    QCheckBox* CheckBoxFieldCountBack = nullptr;
    QWidget* LayoutAllowManual = nullptr;
    QCheckBox* CheckBoxShowManualHeatSelection = nullptr;
    QCheckBox* CheckBoxShowManualDivisionSelection = nullptr;
    QCheckBox* CheckBoxSimpleHJ = nullptr;

signals:
    // The drawer is about to slide in.
    void AboutToShow();
    void SignOutClicked();
    // The resync is requested and the drawer closing.
    void ResyncAllRequested();
    void ChangeDateClicked();
    void ManualNominationsClicked();
    void BackupClicked();
    // A setting of the Manual tab's headings changed and is saved.
    void ManualHeadingSettingsChanged();
    // Simple HJ entry was turned on or off and saved.
    void SimpleHJChanged();

private:
    void RequestRefresh(bool& flag, QWidget* layout, QProgressBar* bar);
    void SaveSettingsShowingFailure();

    PendingRequests& pendingRequests;
};
