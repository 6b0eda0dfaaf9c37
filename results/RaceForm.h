#pragma once
#include "model/Records.h"
#include "results/CardHost.h"
#include "results/CardList.h"
#include "results/Entrants.h"
#include "results/Keypad.h"
#include "results/ListBoxResults.h"
#include "results/Nominations.h"
#include "results/SaveData.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QVariantAnimation;
class HeightSelector;
class HeightsBar;
class TListBoxHeights;
class SwipeRecogniser;
class TieDialog;
class UploadStatusPanel;

// The results screen: one card per entrant of the opened events, built one per timer tick, the Nominated
// and Denominated tabs, and the keypad. The rules live in Entrants and Keypad; this class renders them.
class TRace : public QWidget, public CardHost {
    Q_OBJECT
public:
    // How long after the screen closed its cards are let go.
    static constexpr int ReleaseCardsAfterMs = 200;
    // How many of them go in one turn.
    static constexpr int CardsReleasedPerTurn = 100;
    explicit TRace(QWidget* parent = nullptr);
    ~TRace() override;

    // Opens for scheduled events of one event type: `events` in the caller's order.
    void OpenForEvents(const QList<std::shared_ptr<t_event_guids>>& events, const QString& eventTypeName,
        const QString& heatText, const QString& newEventGuid, const std::shared_ptr<t_event_data>& eventType,
        bool fromManualTab);
    // Opens for members picked by hand.
    void OpenForMembers(const QList<std::shared_ptr<t_member_data>>& members, const QString& eventTypeName,
        const QString& heatText);

    // Places every nominated row (and saves).
    void RecomputePlaces();
    // The placing alone: false when it stopped at the tie dialog, which places and saves once answered.
    bool PlaceRows();
    // Saves the screen's rows to their result files; a failed save is reported with the file and reason.
    void SaveResults();

    // Uploading and leaving.
    void UpdateUploadIcon();
    void ButtonUploadClick();
    void ShowUploadStatus(const SaveData::UploadBatch& batch);
    void LayoutSubUploadStatusCloseClick();
    void ButtonBackClick();

    // Keypad.
    void OpenKeypad(TListBoxResults* row, int column);
    void KeypadInput(QChar key);
    void CommitEdit();
    void CloseKeypad();
    void ButtonFinishEditClick();
    void ButtonCancelEditClick();
    void ButtonNextClick();
    void ButtonPrevClick();
    void ButtonNoClick();
    void ComboBoxStatusChange(int index);
    void LabelClick(int column);
    void ButtonConfirmEntryClick();
    void ButtonCancelEntryClick();

    void ButtonExpandAllClick();
    void ButtonContractAllClick();
    void LabelCRClick();
    void LabelCRsClick();
    void TabControlChange(int index);
    void TimerLoadTimer();
    void UpdateTabCounts();
    void SyncDenominatedView();
    void RepaintRows();

    // Nominations (RaceFormNominations.cpp): taking rows out, putting lines back, nominate all, copying.
    enum class LinePart { Button, Other };
    void DenominateAfterSwipe(TListBoxResults* row);
    void DenominateAndNext(TListBoxResults* row);
    void DenominateRow(TListBoxResults* row, bool moveOn);
    void SwipeRightExecute(TListBoxResults* row);
    void ButtonDenominateClick();
    void ListViewDenominatedItemClickEx(QListWidgetItem* item, LinePart part);
    void NominateFromList(QListWidgetItem* item, bool animate);
    // `placeAtOnce`: a single line put back is placed (and saved) at once; nominate all places at its end.
    void NominateItem(QListWidgetItem* item, bool animate, bool placeAtOnce);
    void ButtonNomAllClick();
    void TimerNomAllTimer();
    void TimerDisableDenominateLockTimer();
    void ImageNominateClick();
    void SaveNominationsForAgeGroups(bool confirmed);
    bool ListViewLocked() const { return listViewLock.Locked(); }
    bool NominateAllRunning() const;
    // The "<" of a Denominated line, in the list's viewport.
    QRect LineButtonRect(QListWidgetItem* item) const;

    // Sorting and search (RaceFormSorting.cpp).
    void UpdateSortKey();
    int CompareRows(const TListBoxResults* a, const TListBoxResults* b) const;
    // Orders the nominated cards; left alone while the rows are built and while the keypad is open.
    void SortNominatedList();
    void ButtonSortClick();
    void ComboBoxSortChange(int index);
    void ImageSortOrderClick();
    void ResortDenominated(bool progress);
    void ButtonSearchClick();
    void ButtonCancelSearchClick();
    void EditSearchChangeTracking(const QString& text);
    void TimerSearchTimer();
    int SortKey() const { return sortKey; }
    bool SearchOpen() const;
    QLineEdit* SearchEdit() const { return editSearch; }
    QComboBox* SortList() const { return comboBoxSort; }
    qreal SortArrowAngle() const { return sortArrowAngle; }

    // High-jump heights (RaceFormHeights.cpp): the bar, the selector and the current height of every row.
    void ButtonAddHeightClick();
    void ButtonEditHeightClick(bool pressed);
    void EditHeightListItemClick(TListBoxHeights* item, float min, float max, float current);
    void ListBoxHeightsItemClick(TListBoxHeights* item);
    void AddHeight(double height);
    void EditHeight(double height);
    void AddHeightItem(const QString& heightText);
    void SetCurrentHeight(int index, double height);
    void UpdateHeightCounts();
    void HighlightSelectedHeight();
    double MaxHeightForScale() const;
    HeightsBar* HeightsBarWidget() const { return heightsBar; }
    HeightSelector* HeightSelectorWidget() const { return heightSelector; }

    // CardHost.
    void OpenKeypad(CardState& card, int column) override;
    void ConfirmUnexpectedResult(bool higher, const QString& firstname, const QString& resultText,
        std::function<void(bool)> answer) override;
    void UpdatePlaces(CardState& card) override;
    void ResultMarked(CardState& card) override;
    bool IsNominatedList(const CardList* list) const override;
    QWidget* OverlayParent() const override;

    // State the tests and the next screens read.
    // True while the rows are built or a progress overlay (the opening's, an upload's) shows.
    bool Busy() const;
    bool KeypadOpen() const { return keypadOpen; }
    TListBoxResults* EditRow() const { return editRow; }
    int EditColumn() const { return editBuffer.Column(); }
    QString EditText() const { return editBuffer.Text(); }
    QString FoulKeyText() const;
    QString StatusText() const;
    QString CRLabelText() const;
    bool ConfirmShown() const;
    bool ProgressShown() const;
    bool CRsShown() const;
    // The page's lift above its resting place while the keypad is open.
    int PageLift() const { return pageLift; }
    CardList* NominatedList() const { return nominatedList; }
    const QList<TListBoxResults*>& NominatedRows() const { return nominatedRows; }
    const QList<TListBoxResults*>& DenominatedRows() const { return denominatedRows; }
    QListWidget* DenominatedView() const { return listViewDenominated; }
    QString TabText(int index) const;
    const EntrantList& Entrants() const { return entrants; }
    // The nominated rows every placing, save and upload covers: the list's order, then rows out of view.
    std::vector<CardState*> PlacedRows() const;
    std::vector<CardState*> DenominatedStates() const;
    bool UploadIconShown() const;
    bool UploadStatusShown() const;
    QListWidget* UploadStatusList() const;
    UploadStatusPanel* UploadStatusOverlay() const { return uploadStatusPanel; }
    // The records of the last upload, shown in the status list until the next one.
    const RecordList<t_record_upload_data>& UploadRecords() const { return uploadBatch.records; }
    TieDialog* TieDialogWidget() const { return tieDialog; }
    QLabel* ProgressLabel() const { return labelProgress; }

    // Where openings get entries and stored results; the defaults use the file store and the web client.
    EntrantSources sources;
    std::function<StoredResults(
        const QString& eventType, const QString& heat, const QString& age, const QString& gender)>
        loadEventResults;
    // The events screen's state, for the close of the window itself (set by the application).
    std::function<bool()> eventsScreenVisible;
    std::function<void()> closeApplication;

    // Stand-ins for the web client's side of an upload (tests); when unset the web client does it: the
    // silent sign-in (false when the service rejects the stored credentials), the post of the records
    // (true when every batch was accepted) and the status list's items.
    std::function<bool()> reauthenticate;
    std::function<bool(SaveData::UploadBatch&)> uploadResults;
    std::function<int(QListWidget*, const SaveData::UploadBatch&)> fillUploadStatus;
    // The events screen's summaries, shown when the official goes back: the scheduled events of the
    // opening (without animation), or the nominated results of an opening for hand-picked members.
    std::function<void(const QList<std::shared_ptr<t_event_guids>>& events, bool animate)> showEventsSummary;
    std::function<void(const RecordList<t_result>& results)> showResultsSummary;

    QList<std::shared_ptr<t_cr_data>> currentCRs;
    QLabel* LabelTitle = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int TopBarHeight = 50;

    void BuildControls();
    QWidget* BuildKeypad();
    void LayoutKeypad();
    // Every key label and header label at size 21, lowered until its text fits.
    void FitKeyLabels();
    void ShowKeyLabel(QLabel* label, const QString& text);
    // A refused key and the value it was refused in flash, so that the official sees the key was not taken.
    void FlashRefused(QChar key, QLabel* label);
    void EndRefusedFlash();
    // Runs `proceed` (a commit and what follows it) at once, or, after a digit was refused, once the
    // official chose to keep the value as it reads; declining leaves the keypad as it is.
    void WhenKeptAsTyped(std::function<void()> proceed);
    void AskInOverlay(const QString& question, std::function<void(bool)> answer);
    // Stores what the official typed in the open result column, once; a finish typed on a card marked
    // Did Not Finish only when the official records it.
    void StoreTyped();
    void AnswerConfirmation(bool confirmed);
    // A tap on the keypad's header labels or the dimmed area; true when it was taken.
    bool KeypadTap(QObject* watched, QEvent* event);
    // The column a keypad header label stands for, -1 for any other object.
    int HeaderColumn(const QObject* label) const;
    void RecreateNominatedList();
    // Lets the closed screen's cards go, a few hundred a turn, and then the emptied list, unless an opening
    // has put another list in its place.
    void ReleaseCards(const QPointer<CardList>& list);
    void PrepareOpening();
    // Resets what an opening starts from; runs once per opening, not at every window-system show.
    void FormShow();
    void StartBuild();
    void AddEntrantRow(const std::shared_ptr<t_event_result_guids>& entrant);
    const t_result* StoredResultFor(const t_event_result_guids& entrant);
    void ShowProgress(const QString& text, bool fade = true);
    void HideProgress();
    void FormResize();
    void ExpandAll(bool expand);
    // The keypad's Next and Prev; after the edited row left the list, Next from where it stood.
    void Walk(int step, int removedAt = -1);
    void WalkOn(int step, int removedAt);
    void MoveKeypad(bool open);
    void ScrollRowAboveKeypad();
    void HideKeypadLayer();
    void ScrollPageBack();
    void SlidePage(int lift, int scroll);
    bool PageSliding() const;
    // Ends at once every slide and growth that moves what the official taps; true when any ran.
    bool SettleAnimations();
    void HighlightColumn(int column);
    void PositionEditIndicator(bool animate);
    void StopGlow();
    void LightKey(QPushButton* key);
    void UnlightKeys();
    void ShowExpandBar(bool show, bool quick = false);
    void LayoutToolbar();
    void PlaceTitle(bool ownLine);
    void FitTopLabel(QLabel* label);
    void ShowStatusItems();
    // The Building tab instead of the rows.
    void ShowBuildingTab();
    void PageOffset(int bottom);
    void BuildUploadStatus();
    void ConnectHeightControls();
    void ResetHeights();
    void FillHeightsBar();
    void LayoutHeights();
    TListBoxHeights* NewHeightItem(TListBoxHeights* item);
    bool Reauthenticate();
    bool PostUpload(SaveData::UploadBatch& batch);
    void DismissTieDialog();

    EntrantList entrants;
    int rowsBuilt = 0;
    QList<std::shared_ptr<t_event_guids>> eventGuids;
    bool openedForEvents = false;
    QList<TListBoxResults*> nominatedRows;
    QList<TListBoxResults*> denominatedRows;
    QStringList hjHeights;
    bool hjAttemptMode = false;
    bool heightsConsistent = true;
    int savedTabIndex = 0;
    bool closingByBack = false;
    QString searchText;
    // Each group's stored results as the opening read them. While the screen is open only its saves write
    // these files, and they keep exactly the stored results of members without a row, so later saves take
    // them from here instead of reading the file again.
    QHash<QString, StoredResults> storedCache;
    // Per group of storedCache, its results by member and heat (the first of each, as a search of the
    // group in order finds): a group of a thousand rows is not searched once per row.
    QHash<QString, QHash<QString, const t_result*>> storedIndex;
    // The day's entry list matched its file at this opening's load of it or at a save since: from then on
    // only the entrants can have changed among the day's entries.
    bool entriesChecked = false;
    // Per group, the stored results of members without a row, for as many rows as the screen had then.
    QHash<QString, std::vector<std::shared_ptr<t_result>>> keptCache;
    qsizetype keptRowCount = -1;
    // The stored results a save keeps, per group, for these rows (held by the caller while it saves).
    SaveData::StoredResultsOf KeptStoredResults(
        const std::vector<CardState*>& placed, const std::vector<CardState*>& denominated);
    // The opening's entrants that are (or may be) day entries, for the day's entry file check.
    std::vector<const t_event_result_guids*> EntrantEntries() const;
    // The opening's work for its save, ahead of it: the entrants looked for among the day's entries and the
    // lines formatted for the rows it replaced let go (one tick), the lines of its result files formatted
    // (the next). The save then only checks them and writes.
    void CheckDayEntries();
    void ForgetReplacedLines();
    void PrepareSave();
    // The opening's placing reached its save, which the next tick makes.
    bool openingSaveDue = false;
    static QString StoredKey(
        const QString& eventType, const QString& heat, const QString& age, const QString& gender);

    bool keypadOpen = false;
    QPointer<TListBoxResults> editRow;
    Keypad::EditBuffer editBuffer;
    std::vector<Keypad::StatusItem> statusItems;
    bool statusChangeOff = false;
    std::function<void(bool)> confirmCallback;

    QPointer<CardList> nominatedList;
    QWidget* layoutPageOffset = nullptr;
    QWidget* topBar = nullptr;
    QWidget* titleLine = nullptr;
    int pageLift = 0;
    QPointer<QVariantAnimation> pageSlide;
    QPointer<QVariantAnimation> glowPulse;
    QPointer<QVariantAnimation> indicatorSlide;
    QPointer<QVariantAnimation> keypadSlide;
    QPointer<QVariantAnimation> expandBarAnimation;
    bool expandBarShown = true;
    QList<QPushButton*> litKeys;
    QList<QWidget*> refusedShown;
    QPointer<QVariantAnimation> refusedFlash;
    QObject* releaseWatcher = nullptr;
    QWidget* layoutMain = nullptr;
    QTabWidget* tabControl = nullptr;
    QScrollArea* nominatedScroll = nullptr;
    QListWidget* listViewDenominated = nullptr;
    QLabel* labelCR = nullptr;
    QWidget* layoutCRs = nullptr;
    QLabel* labelCRs = nullptr;
    QPushButton* imageUpload = nullptr;
    QPushButton* buttonBack = nullptr;
    TieDialog* tieDialog = nullptr;
    QWidget* layoutUploadStatus = nullptr;
    UploadStatusPanel* uploadStatusPanel = nullptr;
    // The records of the last upload stay with the status overlay until the next one.
    SaveData::UploadBatch uploadBatch;
    // Only the first failure after a good save is shown while editing; leaving always reports it.
    bool saveFailing = false;
    // A walk's commit is saved once the next row is painted, in the same turn: the official sees the value
    // without waiting for the disk.
    bool saveHeld = false;
    bool saveDue = false;
    // The upload holds the cards' results while it waits for the service: the screen must not close.
    bool uploading = false;
    // The upload running was started by Back, not by a tap on the upload image.
    bool uploadByBack = false;
    // The screen is closing: a result that cannot be saved now does not stay on it.
    bool leaving = false;
    QWidget* expandBar = nullptr;
    HeightsBar* heightsBar = nullptr;
    HeightSelector* heightSelector = nullptr;
    QPointer<TListBoxHeights> editedHeightItem;
    QWidget* layoutProgress = nullptr;
    QLabel* labelProgress = nullptr;
    QWidget* layoutSubProgress = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* labelNominated = nullptr;
    QLabel* labelDenominated = nullptr;
    QTimer* timerLoad = nullptr;

    QWidget* layoutKeypadParent = nullptr;
    QWidget* keypad = nullptr;
    QWidget* keyGrid = nullptr;
    QLabel* resultLabels[3] = {};
    QLabel* labelComments = nullptr;
    QLabel* editIndicator = nullptr;
    QList<QPushButton*> keys;
    QPushButton* buttonColon = nullptr;
    QPushButton* buttonStatus = nullptr;
    QPushButton* buttonDenominate = nullptr;
    QPushButton* buttonNo = nullptr;
    QPushButton* buttonPrev = nullptr;
    QPushButton* buttonNext = nullptr;
    QComboBox* comboBoxStatus = nullptr;

    QWidget* layoutConfirmEntry = nullptr;
    QLabel* labelConfirmEntry = nullptr;

    // A row's key in nominatedRows and denominatedRows, and a Denominated line's "Lookup".
    static QString RowKey(const TListBoxResults* card);
    void BuildNominationControls(QWidget* toolbar);
    void BuildSortingControls(QWidget* toolbar);
    bool DenominatedTap(QObject* watched, QEvent* event);
    void EndNominateAll();
    void ApplySearchToNominated();
    void ShowSortArrow(bool animate);
    // The rows in the order of the sort key: the stable insertion, or the Denominated list's exchange sort.
    std::vector<TListBoxResults*> SortedRows(const std::vector<TListBoxResults*>& rows, bool exchange) const;
    Nominations::TapLock listViewLock;
    bool nomAllNominates = false;
    SwipeRecogniser* swipes = nullptr;
    QTimer* timerNomAll = nullptr;
    QTimer* timerDisableDenominateLock = nullptr;
    QTimer* timerSearch = nullptr;
    QPushButton* imageNominate = nullptr;
    QPushButton* buttonNomAll = nullptr;
    QPushButton* buttonSort = nullptr;
    QComboBox* comboBoxSort = nullptr;
    QWidget* searchArea = nullptr;
    QPushButton* buttonSearch = nullptr;
    QWidget* searchField = nullptr;
    QLineEdit* editSearch = nullptr;
    QPushButton* buttonCancelSearch = nullptr;
    QPushButton* imageSortOrder = nullptr;
    QPointer<QVariantAnimation> searchAnimation;
    QPointer<QVariantAnimation> sortArrowAnimation;
    int sortKey = 0;
    QString appliedSearchText;
    qreal sortArrowAngle = 0;
};

extern TRace* Race;
