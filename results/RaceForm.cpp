#include "results/RaceForm.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/VirtualKeyboard.h"
#include "platform/ui/TouchScrolling.h"
#include "results/BuildingPass.h"
#include "results/CardList.h"
#include "results/HeightSelector.h"
#include "results/HeightsBar.h"
#include "results/ListBoxResults.h"
#include "results/Sorting.h"
#include "results/SwipeRecogniser.h"
#include "results/TieDialog.h"
#include "results/ToolIcons.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "widgets/Animate.h"
#include "widgets/SettleOnInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

TRace* Race = nullptr;

namespace {
constexpr int TabNominated = 0;
constexpr int ExpandBarHeight = 44;
constexpr int TabDenominated = 1;
constexpr int TabBuilding = 2;
constexpr qint64 BuildTickBudgetNs = 8000000;

} // namespace

QString TRace::RowKey(const TListBoxResults* card)
{
    return card->State().entrant->eventType + card->State().entrant->memberGuid;
}

TRace::TRace(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Race"));
    setWindowTitle(QStringLiteral("Results"));
    setFocusPolicy(Qt::StrongFocus);
    resize(420, 800);

    sources = FileStoreSources();
    sources.progressText = [this](const QString& text) {
        labelProgress->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    loadEventResults
        = [](const QString& eventType, const QString& heat, const QString& age, const QString& gender) {
              return StoredResultsOf(QXFile->LoadEventResults(eventType, heat, age, gender));
          };

    timerLoad = new QTimer(this);
    timerLoad->setInterval(10);
    connect(timerLoad, &QTimer::timeout, this, &TRace::TimerLoadTimer);
    timerNomAll = new QTimer(this);
    timerNomAll->setInterval(10);
    connect(timerNomAll, &QTimer::timeout, this, &TRace::TimerNomAllTimer);
    timerDisableDenominateLock = new QTimer(this);
    timerDisableDenominateLock->setInterval(500);
    connect(timerDisableDenominateLock, &QTimer::timeout, this, &TRace::TimerDisableDenominateLockTimer);
    timerDisableDenominateLock->start();
    timerSearch = new QTimer(this);
    timerSearch->setInterval(100);
    connect(timerSearch, &QTimer::timeout, this, &TRace::TimerSearchTimer);
    timerSearch->start();
    swipes = new SwipeRecogniser(this);
    swipes->swipedRight
        = [this](QWidget* widget) { SwipeRightExecute(qobject_cast<TListBoxResults*>(widget)); };
    BuildControls();
    new SettleOnInput(this, [this] { return SettleAnimations(); });
}

TRace::~TRace()
{
    // A slide still running would report its stop to a half-destroyed screen.
    Animate::Stop(pageSlide);
    VirtualKeyboard::StopListening();
}

void TRace::BuildControls()
{
    // The page slides under the top bar while the keypad is open, so both are placed by FormResize.
    layoutPageOffset = new QWidget(this);

    topBar = new QWidget(layoutPageOffset);
    topBar->setObjectName(QStringLiteral("TopBar"));
    topBar->setFixedHeight(TopBarHeight);
    topBar->setStyleSheet(QStringLiteral("#TopBar { background: #15639C; } QLabel { color: white; }"));
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(5, 0, 5, 0);
    LabelTitle = new QLabel(topBar);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelTitle->setMinimumWidth(40);
    LabelTitle->installEventFilter(this);
    labelCR = new QLabel(topBar);
    labelCR->setObjectName(QStringLiteral("LabelCR"));
    labelCR->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labelCR->installEventFilter(this);
    labelCR->hide();
    buttonBack = new QPushButton(QStringLiteral("Event Select"), topBar);
    buttonBack->setObjectName(QStringLiteral("ButtonBack"));
    buttonBack->setFocusPolicy(Qt::NoFocus);
    buttonBack->setMinimumHeight(44);
    buttonBack->setStyleSheet(
        QStringLiteral("color: white; background: transparent; border: 1px solid white; "
                       "border-radius: 5px; padding: 4px 8px;"));
    connect(buttonBack, &QPushButton::clicked, this, &TRace::ButtonBackClick);
    imageUpload = new QPushButton(topBar);
    imageUpload->setObjectName(QStringLiteral("ImageUpload"));
    imageUpload->setFocusPolicy(Qt::NoFocus);
    imageUpload->setFlat(true);
    imageUpload->setStyleSheet(QStringLiteral("border: none;"));
    imageUpload->setIcon(
        QIcon(QPixmap::fromImage(ToolIcons::UploadCloud(36, Qt::white, QColor(0x15, 0x63, 0x9C)))));
    imageUpload->setIconSize(QSize(36, 36));
    imageUpload->setFixedSize(44, 44);
    imageUpload->setToolTip(QStringLiteral("Upload"));
    connect(imageUpload, &QPushButton::clicked, this, &TRace::ButtonUploadClick);
    imageUpload->hide();
    top->addWidget(buttonBack);
    top->addWidget(LabelTitle, 3);
    top->addWidget(labelCR, 2);
    // Holds the images to the right while the title is on its own line.
    top->addStretch(0);
    top->addWidget(imageUpload);

    layoutMain = new QWidget(layoutPageOffset);
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(10, 0, 10, 0);
    main->setSpacing(0);
    titleLine = new QWidget(layoutMain);
    titleLine->setStyleSheet(QStringLiteral("QLabel { color: #15639C; }"));
    auto* line = new QHBoxLayout(titleLine);
    line->setContentsMargins(5, 2, 5, 2);
    titleLine->hide();

    expandBar = new QWidget(layoutMain);
    auto* bar = new QHBoxLayout(expandBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* expand = new QPushButton(QStringLiteral("Expand all"), expandBar);
    auto* contract = new QPushButton(QStringLiteral("Collapse all"), expandBar);
    for (QPushButton* b : { expand, contract }) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(ExpandBarHeight);
        bar->addWidget(b);
    }
    connect(expand, &QPushButton::clicked, this, &TRace::ButtonExpandAllClick);
    connect(contract, &QPushButton::clicked, this, &TRace::ButtonContractAllClick);
    expandBar->setFixedHeight(ExpandBarHeight);
    main->addWidget(expandBar);

    heightsBar = new HeightsBar(layoutMain);
    main->addWidget(heightsBar);

    tabControl = new QTabWidget(layoutMain);
    tabControl->setFocusPolicy(Qt::NoFocus);
    nominatedScroll = new QScrollArea;
    nominatedScroll->setWidgetResizable(true);
    nominatedScroll->setFrameShape(QFrame::NoFrame);
    nominatedScroll->setFocusPolicy(Qt::NoFocus);
    // Dragged like a touch list; presses reach the cards at once, so their taps and swipes still work.
    TouchScrolling::FollowFinger(nominatedScroll);
    listViewDenominated = new QListWidget;
    listViewDenominated->setFocusPolicy(Qt::NoFocus);
    TouchScrolling::FollowFinger(listViewDenominated);
    listViewDenominated->setIconSize(QSize(44, 44));
    listViewDenominated->setStyleSheet(QStringLiteral("QListWidget { color: #15639C; }"));
    tabControl->addTab(nominatedScroll, QStringLiteral("Nominated"));
    tabControl->addTab(listViewDenominated, QStringLiteral("Denominated"));
    tabControl->addTab(new QWidget, QString());
    connect(tabControl, &QTabWidget::currentChanged, this, &TRace::TabControlChange);
    main->addWidget(tabControl, 1);
    BuildNominationControls(topBar);
    BuildSortingControls(topBar);
    topBar->raise();

    layoutCRs = new QWidget(this);
    layoutCRs->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    auto* crs = new QVBoxLayout(layoutCRs);
    labelCRs = new QLabel(layoutCRs);
    labelCRs->setStyleSheet(QStringLiteral("background: white; color: #15639C; padding: 10px;"));
    labelCRs->installEventFilter(this);
    labelCRs->setMinimumSize(44, 44);
    crs->addWidget(labelCRs, 0, Qt::AlignCenter);
    layoutCRs->hide();

    layoutKeypadParent = new QWidget(this);
    layoutKeypadParent->setObjectName(QStringLiteral("LayoutKeypadParent"));
    layoutKeypadParent->setAttribute(Qt::WA_StyledBackground);
    layoutKeypadParent->setStyleSheet(QStringLiteral("#LayoutKeypadParent { background: rgba(0,0,0,60); }"));
    layoutKeypadParent->installEventFilter(this);
    layoutKeypadParent->hide();
    keypad = BuildKeypad();

    layoutConfirmEntry = new QWidget(this);
    layoutConfirmEntry->setObjectName(QStringLiteral("LayoutConfirmEntry"));
    layoutConfirmEntry->setStyleSheet(QStringLiteral("#LayoutConfirmEntry { background: rgba(0,0,0,128); }"));
    auto* confirm = new QVBoxLayout(layoutConfirmEntry);
    auto* box = new QWidget(layoutConfirmEntry);
    box->setStyleSheet(QStringLiteral("background: white; color: #15639C;"));
    auto* boxLayout = new QVBoxLayout(box);
    labelConfirmEntry = new QLabel(box);
    labelConfirmEntry->setWordWrap(true);
    boxLayout->addWidget(labelConfirmEntry);
    auto* answers = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("Confirm"), box);
    auto* no = new QPushButton(QStringLiteral("Cancel"), box);
    for (QPushButton* b : { yes, no }) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(80, 44);
        answers->addWidget(b);
    }
    connect(yes, &QPushButton::clicked, this, &TRace::ButtonConfirmEntryClick);
    connect(no, &QPushButton::clicked, this, &TRace::ButtonCancelEntryClick);
    boxLayout->addLayout(answers);
    confirm->addWidget(box, 0, Qt::AlignCenter);
    layoutConfirmEntry->hide();

    heightSelector = new HeightSelector(this);

    layoutProgress = new QWidget(this);
    layoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
    layoutProgress->setStyleSheet(QStringLiteral("#LayoutProgress { background: rgba(0,0,0,128); }"));
    auto* progress = new QVBoxLayout(layoutProgress);
    progress->addStretch();
    labelProgress = new QLabel(layoutProgress);
    labelProgress->setStyleSheet(QStringLiteral("color: white;"));
    labelProgress->setAlignment(Qt::AlignCenter);
    progress->addWidget(labelProgress);
    layoutSubProgress = new QWidget(layoutProgress);
    auto* sub = new QVBoxLayout(layoutSubProgress);
    progressBar = new QProgressBar(layoutSubProgress);
    progressBar->setTextVisible(false);
    labelNominated = new QLabel(layoutSubProgress);
    labelDenominated = new QLabel(layoutSubProgress);
    for (QLabel* l : { labelNominated, labelDenominated })
        l->setStyleSheet(QStringLiteral("color: white;"));
    sub->addWidget(progressBar);
    sub->addWidget(labelNominated);
    sub->addWidget(labelDenominated);
    progress->addWidget(layoutSubProgress);
    progress->addStretch();
    layoutProgress->hide();

    BuildUploadStatus();
    ConnectHeightControls();
    tabControl->setCurrentIndex(TabBuilding);
    FormResize();
}

void TRace::RecreateNominatedList()
{
    editRow = nullptr;
    // The scroll area deletes the old list where it stands. Taken out first, the list and every card on
    // it would be styled again for their new place, half the cost of closing a screen of 60 cards.
    nominatedList = new CardList;
    nominatedScroll->setWidget(nominatedList);
    nominatedRows.clear();
    denominatedRows.clear();
    listViewDenominated->clear();
    listViewDenominated->show();
}

void TRace::ReleaseCards(const QPointer<CardList>& list)
{
    // An opening meanwhile has made its own list.
    if (!isHidden() || !list || list != nominatedList)
        return;
    // The denominated cards stay on the list, hidden and out of its order.
    const QList<TListBoxResults*> cards = list->findChildren<TListBoxResults*>(Qt::FindDirectChildrenOnly);
    if (cards.size() <= CardsReleasedPerTurn) {
        RecreateNominatedList();
        return;
    }
    // A thousand cards deleted in one turn held the loop for 30 ms: the last ones go a turn at a time, out
    // of the screen's lists of rows first.
    editRow = nullptr;
    nominatedRows.clear();
    denominatedRows.clear();
    for (qsizetype i = cards.size() - CardsReleasedPerTurn; i < cards.size(); ++i)
        delete cards[i];
    QTimer::singleShot(0, this, [this, list] { ReleaseCards(list); });
}

void TRace::PrepareOpening()
{
    RecreateNominatedList();
    hjAttemptMode = false;
    heightsConsistent = true;
    hjHeights.clear();
    ResetHeights();
    storedCache.clear();
    storedIndex.clear();
    keptCache.clear();
    entriesChecked = false;
    openingSaveDue = false;
    imageUpload->hide();
    DismissTieDialog();
    layoutUploadStatus->hide();
    uploadBatch = {};
    UpdateTabCounts();
    comboBoxSort->blockSignals(true);
    comboBoxSort->clear();
    for (const QString& text : Sorting::SortTexts())
        comboBoxSort->addItem(text);
    comboBoxSort->setCurrentIndex(std::max(0, comboBoxSort->findText(QXData->currentSettings.sorting)));
    comboBoxSort->blockSignals(false);
    UpdateSortKey();
    ShowProgress(QStringLiteral("Loading local data..."));
    show();
    // The opening's own show: a restore from the taskbar or an expose must not empty the rows again.
    FormShow();
    const QString cr = CurrentCRText(currentCRs);
    labelCR->setText(cr);
    labelCR->setVisible(!cr.isEmpty());
    entrants.clear();
    rowsBuilt = 0;
}

void TRace::OpenForEvents(const QList<std::shared_ptr<t_event_guids>>& events, const QString& eventTypeName,
    const QString& heatText, const QString& newEventGuid, const std::shared_ptr<t_event_data>& eventType,
    bool fromManualTab)
{
    PrepareOpening();
    eventGuids = events;
    openedForEvents = true;
    EventOpening opening { events, eventTypeName, heatText, newEventGuid, eventType, fromManualTab };
    entrants = CollectEventEntrants(opening, sources);
    entriesChecked = bool(sources.loadDayEntries);
    if (sources.loadAllNominations)
        ApplySavedNominations(entrants, sources.loadAllNominations());
    StartBuild();
}

void TRace::OpenForMembers(const QList<std::shared_ptr<t_member_data>>& members, const QString& eventTypeName,
    const QString& heatText)
{
    PrepareOpening();
    eventGuids.clear();
    openedForEvents = false;
    entrants = CollectMemberEntrants(members, eventTypeName, heatText);
    if (sources.loadAllNominations)
        ApplySavedNominations(entrants, sources.loadAllNominations());
    StartBuild();
}

void TRace::StartBuild()
{
    FormResize();
    progressBar->setRange(0, static_cast<int>(entrants.size()));
    progressBar->setValue(0);
    savedTabIndex = BuildingPass::Begin(
        { tabControl, nominatedList, layoutMain, layoutSubProgress, labelNominated, labelDenominated });
    timerLoad->start();
}

bool TRace::Busy() const
{
    return timerLoad->isActive() || (layoutProgress->isVisible() && ProgressShown());
}

void TRace::TimerLoadTimer()
{
    timerLoad->stop();
    labelProgress->setText(QStringLiteral("Populating result list..."));
    if (rowsBuilt < static_cast<int>(entrants.size())) {
        // Rows until about 8 ms of the tick are used, so that a screen of a thousand rows is not held up by
        // the timer, while the progress is still drawn between ticks.
        QElapsedTimer tick;
        tick.start();
        do {
            AddEntrantRow(entrants[static_cast<size_t>(rowsBuilt)]);
            ++rowsBuilt;
        } while (rowsBuilt < static_cast<int>(entrants.size()) && tick.nsecsElapsed() < BuildTickBudgetNs);
        UpdateTabCounts();
        progressBar->setValue(rowsBuilt);
        timerLoad->start();
        return;
    }
    // The steps after the rows each take a tick of their own, so that their texts are drawn and no tick
    // holds the interface for all of them.
    const int step = rowsBuilt++ - static_cast<int>(entrants.size());
    if (step == 0) {
        FillHeightsBar();
        labelProgress->setText(QStringLiteral("Updating nomination counts..."));
        UpdateTabCounts();
        // Work for the save that does not wait for the places.
        CheckDayEntries();
        ForgetReplacedLines();
        // The Denominated list is filled once, by the resort below, while it is still hidden.
        timerLoad->start();
        return;
    }
    // The placing and the save's formatting take one tick, the save the next, so that the tick that writes
    // holds little else. The screen is busy in between: nothing an official does reaches the rows, and the
    // save formats again whatever line changed all the same.
    if (step == 1) {
        labelProgress->setText(QStringLiteral("Updating places..."));
        // An opening without entrants has nothing to place.
        openingSaveDue = (!nominatedRows.isEmpty() || !denominatedRows.isEmpty()) && PlaceRows();
        if (openingSaveDue)
            PrepareSave();
        timerLoad->start();
        return;
    }
    if (step == 2) {
        if (std::exchange(openingSaveDue, false)) {
            SaveResults();
            SortNominatedList();
        }
        timerLoad->start();
        return;
    }
    if (step == 3) {
        ResortDenominated(false);
        timerLoad->start();
        return;
    }

    BuildingPass::End(
        { tabControl, nominatedList, layoutMain, layoutSubProgress, labelNominated, labelDenominated },
        savedTabIndex);
    SortNominatedList();
    RepaintRows();
    HideProgress();
}

QString TRace::StoredKey(
    const QString& eventType, const QString& heat, const QString& age, const QString& gender)
{
    return eventType + QLatin1Char('\n') + heat + QLatin1Char('\n') + age + QLatin1Char('\n') + gender;
}

const t_result* TRace::StoredResultFor(const t_event_result_guids& entrant)
{
    const auto member = QXData->GetMember(entrant.memberGuid);
    if (!member || !loadEventResults)
        return nullptr;
    const QString key = StoredKey(entrant.eventType, entrant.heattype, member->ageGroup, member->gender);
    const auto memberKey = [](const QString& memberGuid, const QString& heat) {
        return memberGuid + QLatin1Char('\n') + heat;
    };
    auto indexed = storedIndex.find(key);
    if (indexed == storedIndex.end()) {
        const StoredResults& group = *storedCache.insert(
            key, loadEventResults(entrant.eventType, entrant.heattype, member->ageGroup, member->gender));
        QHash<QString, const t_result*> byMember;
        byMember.reserve(group.size());
        // Backwards, so that of two results of one member and heat the first in the file is kept.
        for (auto stored = group.crbegin(); stored != group.crend(); ++stored)
            if (*stored)
                byMember.insert(memberKey((*stored)->memberGuid, (*stored)->heattype), stored->get());
        indexed = storedIndex.insert(key, std::move(byMember));
    }
    return indexed->value(memberKey(entrant.memberGuid, entrant.heattype));
}

void TRace::AddEntrantRow(const std::shared_ptr<t_event_result_guids>& entrant)
{
    // An entrant whose member or event type the store lacks gets no row.
    if (!entrant || !QXData->GetMember(entrant->memberGuid) || !QXData->GetEvent(entrant->eventType))
        return;
    auto* card = new TListBoxResults(nominatedList, entrant, StoredResultFor(*entrant), this);
    if (!card->IsValid()) {
        delete card;
        return;
    }
    CardState& state = card->State();
    if (entrant->nominationSet)
        state.result->nominated = entrant->nominated;
    card->SetChevronBitmap(Utilities->ChevronUp);
    card->SetCanEdit(state.result->nominated);
    card->SwipeRightCallBack = [this](TListBoxResults* row) { DenominateAfterSwipe(row); };
    swipes->Watch(card);
    if (state.result->nominated) {
        nominatedRows << card;
        card->AttachToList(nominatedList);
    } else {
        denominatedRows << card;
        card->AttachToList(nullptr);
    }
    if (state.isHJ) {
        if (!QXData->currentSettings.simpleHJ)
            hjAttemptMode = true;
        for (int i = 0; i < state.result->hjCount(); ++i) {
            while (hjHeights.size() <= i)
                hjHeights << QStringLiteral("0.00");
            bool ok = false;
            double a = hjHeights[i].toDouble(&ok);
            if (!ok)
                a = 0;
            const double b = state.result->hjHeightFloat(i);
            if (b > 0.01) {
                if (a < 0.01)
                    hjHeights[i] = state.result->hjHeight(i);
                else if (!(a > b - 0.001 && a < b + 0.001))
                    heightsConsistent = false;
            }
        }
    }
}

void TRace::RepaintRows()
{
    if (!nominatedList)
        return;
    int counter = 0;
    for (int i = 0; i < nominatedList->Count(); ++i) {
        TListBoxResults* card = nominatedList->At(i);
        if (card->isHidden())
            continue;
        card->SetPaintIndex(counter);
        const CardState& s = card->State();
        if (!(hjAttemptMode && s.hjIndex > 0 && !s.InAtCurrentHeight()))
            ++counter;
    }
    update();
}

void TRace::UpdateTabCounts()
{
    tabControl->setTabText(TabNominated, QStringLiteral("Nominated (%1)").arg(nominatedRows.size()));
    tabControl->setTabText(TabDenominated, QStringLiteral("Denominated (%1)").arg(denominatedRows.size()));
    labelNominated->setText(tabControl->tabText(TabNominated));
    labelDenominated->setText(tabControl->tabText(TabDenominated));
}

QString TRace::TabText(int index) const
{
    return tabControl->tabText(index);
}

void TRace::SyncDenominatedView()
{
    QHash<QString, TListBoxResults*> copy;
    QStringList order;
    for (TListBoxResults* card : denominatedRows) {
        copy.insert(RowKey(card), card);
        order << RowKey(card);
    }
    const bool filter = !searchText.isEmpty();
    for (int i = listViewDenominated->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = listViewDenominated->item(i);
        const QString key = item->data(Qt::UserRole).toString();
        if (!copy.contains(key)) {
            delete listViewDenominated->takeItem(i);
            continue;
        }
        if (filter && !item->data(Qt::UserRole + 1).toString().contains(searchText, Qt::CaseInsensitive)
            && !item->text().contains(searchText, Qt::CaseInsensitive))
            delete listViewDenominated->takeItem(i);
        copy.remove(key);
    }
    for (const QString& key : order) {
        TListBoxResults* card = copy.value(key);
        if (!card)
            continue;
        const CardState& s = card->State();
        if (filter && !s.result->membershipNumber.contains(searchText, Qt::CaseInsensitive)
            && !s.IDNameText().contains(searchText, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(s.IDNameText());
        item->setData(Qt::UserRole, key);
        item->setData(Qt::UserRole + 1, s.result->membershipNumber);
        item->setData(Qt::UserRole + 2, s.member->firstname);
        item->setData(Qt::UserRole + 3, s.member->surname);
        item->setIcon(QIcon(card->Portrait()));
        item->setSizeHint(QSize(0, 50));
        listViewDenominated->addItem(item);
    }
}

void TRace::ShowProgress(const QString& text, bool fade)
{
    labelProgress->setText(text);
    layoutProgress->setGeometry(rect());
    Animate::Fade(layoutProgress, true, fade ? 300 : 0);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TRace::HideProgress()
{
    Animate::Fade(layoutProgress, false, 300);
}

bool TRace::ProgressShown() const
{
    return Animate::FadeShown(layoutProgress);
}

void TRace::ExpandAll(bool expand)
{
    if (tabControl->currentIndex() != TabNominated || !nominatedList)
        return;
    for (int i = 0; i < nominatedList->Count(); ++i)
        nominatedList->At(i)->SetExpanded(expand, true);
}

void TRace::ButtonExpandAllClick()
{
    ExpandAll(true);
}

void TRace::ButtonContractAllClick()
{
    ExpandAll(false);
}

void TRace::LabelCRClick()
{
    if (currentCRs.isEmpty())
        return;
    labelCRs->setText(CurrentCRLines(currentCRs));
    layoutCRs->setGeometry(rect());
    Animate::Fade(layoutCRs, true, 300);
}

void TRace::LabelCRsClick()
{
    Animate::Fade(layoutCRs, false, 300);
}

bool TRace::CRsShown() const
{
    return Animate::FadeShown(layoutCRs);
}

QString TRace::CRLabelText() const
{
    return labelCR->isHidden() ? QString() : labelCR->text();
}

void TRace::TabControlChange(int index)
{
    if (index == TabBuilding)
        return;
    // The Nominated tab's button takes out rows without a result, the Denominated tab's puts everyone back.
    const bool nominatedTab = index == TabNominated;
    buttonNomAll->setObjectName(
        nominatedTab ? QStringLiteral("trashtoolbutton") : QStringLiteral("additembutton"));
    buttonNomAll->setIcon(QIcon(
        QPixmap::fromImage(nominatedTab ? ToolIcons::Trash(36, Qt::white) : ToolIcons::Add(36, Qt::white))));
    ShowExpandBar(nominatedTab && !SearchOpen());
    appliedSearchText = searchText + QLatin1Char('!');
}

void TRace::ShowExpandBar(bool show, bool quick)
{
    if (show == expandBarShown)
        return;
    expandBarShown = show;
    // A change of mind mid-way turns the bar around from where it is.
    Animate::Stop(expandBarAnimation);
    if (show && expandBar->isHidden())
        expandBar->setFixedHeight(0);
    if (show)
        expandBar->show();
    expandBarAnimation = Animate::Tween(
        this, expandBar->height(), show ? ExpandBarHeight : 0, quick ? 150 : 400,
        show ? QEasingCurve::OutBack : QEasingCurve::InBack,
        [this](qreal value) { expandBar->setFixedHeight(std::max(0, qRound(value))); },
        [this, show] {
            expandBar->setFixedHeight(ExpandBarHeight);
            expandBar->setVisible(show);
        });
}

bool TRace::SettleAnimations()
{
    // A card swiped out or a line shrinking away is left to run: the rows close up under the finger, so a
    // tap belongs to the row it lands on now. Fades move nothing, and an overlay fading out already lets
    // taps through.
    bool settled = false;
    // The end of one change can start another (the keypad coming to rest lifts the page).
    for (bool ended = true; ended;) {
        ended = false;
        for (QVariantAnimation* running : { keypadSlide.data(), pageSlide.data(), indicatorSlide.data(),
                 expandBarAnimation.data(), searchAnimation.data() })
            ended = Animate::Complete(running) || ended;
        ended = heightsBar->SettleGrowth() || ended;
        if (nominatedList)
            for (int i = 0; i < nominatedList->Count(); ++i)
                ended = nominatedList->At(i)->SettleExpansion() || ended;
        settled = settled || ended;
    }
    return settled;
}

void TRace::FormResize()
{
    const int w = width();
    const int h = height();
    layoutPageOffset->setGeometry(0, 0, w, h);
    topBar->setGeometry(0, 0, w, TopBarHeight);
    if (!PageSliding())
        layoutMain->setGeometry(0, TopBarHeight - pageLift, w, h - TopBarHeight);
    else
        layoutMain->resize(w, h - TopBarHeight);
    layoutMain->layout()->setContentsMargins(w < 500 ? 0
            : w < 700                                ? 5
                                                     : 10,
        0,
        w < 500       ? 0
            : w < 700 ? 5
                      : 10,
        0);
    for (QWidget* overlay : { layoutProgress, layoutCRs, layoutConfirmEntry, layoutUploadStatus,
             static_cast<QWidget*>(tieDialog) })
        if (overlay)
            overlay->setGeometry(rect());

    LayoutHeights();
    LayoutKeypad();
    // The images give way first; the texts are then fitted to what the bar leaves them, so that no letter
    // is cut.
    LayoutToolbar();
    topBar->layout()->activate();
    layoutMain->layout()->activate();
    FitTopLabel(LabelTitle);
    FitTopLabel(labelCR);
}

void TRace::FitTopLabel(QLabel* label)
{
    QFont start = font();
    if (label == LabelTitle)
        start.setPixelSize(20);
    label->setFont(start);
    UtilitiesUi::FitTextToWidth(label);
}

void TRace::LayoutToolbar()
{
    // The right-hand images give way, one pixel at a time, until the back button fits beside them.
    constexpr int ImageWidth = 70;
    QList<QWidget*> images { imageUpload, imageNominate, buttonNomAll, buttonSort };
    const int spacing = topBar->layout()->spacing();
    const QMargins margins = topBar->layout()->contentsMargins();
    // What the title and the record would share beside every image at full width. Too little to read the
    // title there, and both go to a line of their own above the list; every image counts, so that the upload
    // image coming and going does not move the title.
    constexpr int TitleRoom = 300;
    const int room = topBar->width() - margins.left() - margins.right() - buttonBack->sizeHint().width()
        - static_cast<int>(images.size()) * (ImageWidth + spacing) - 2 * spacing;
    PlaceTitle(room < TitleRoom);
    int width = ImageWidth;
    const auto leftEdge = [&] {
        int edge = topBar->width() - margins.right();
        for (QWidget* image : images)
            if (!image->isHidden())
                edge -= width;
        return edge;
    };
    // The title keeps its least width beside the back button, and every item its spacing.
    const int titleWidth = LabelTitle->parentWidget() == topBar ? LabelTitle->minimumWidth() : 0;
    const int backWidth = buttonBack->sizeHint().width() + margins.left() + titleWidth
        + spacing * static_cast<int>(images.size() + 2);
    while (backWidth > leftEdge() && width > 1)
        --width;
    for (QWidget* image : images)
        image->setFixedWidth(width);
}

void TRace::PlaceTitle(bool ownLine)
{
    if (ownLine == (LabelTitle->parentWidget() == titleLine))
        return;
    auto* bar = static_cast<QBoxLayout*>(topBar->layout());
    auto* line = static_cast<QBoxLayout*>(titleLine->layout());
    // Above the search row, which is built after the page.
    auto* page = static_cast<QBoxLayout*>(layoutMain->layout());
    if (page->indexOf(titleLine) < 0)
        page->insertWidget(0, titleLine);
    QBoxLayout* from = ownLine ? bar : line;
    QBoxLayout* to = ownLine ? line : bar;
    from->removeWidget(LabelTitle);
    from->removeWidget(labelCR);
    const int at = ownLine ? 0 : bar->indexOf(buttonBack) + 1;
    to->insertWidget(at, LabelTitle, 3);
    to->insertWidget(at + 1, labelCR, 2);
    titleLine->setVisible(ownLine);
}

void TRace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TRace::ShowBuildingTab()
{
    tabControl->setTabVisible(TabBuilding, true);
    tabControl->setCurrentIndex(TabBuilding);
    layoutMain->setEnabled(false);
    layoutMain->hide();
}

void TRace::FormShow()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    ShowBuildingTab();
    nominatedRows.clear();
    denominatedRows.clear();
    searchText.clear();
    appliedSearchText.clear();
    ButtonCancelSearchClick();
    listViewLock.Release();
    ShowSortArrow(false);
    editBuffer.Open(QString(), 0, false);
    keypadOpen = false;
    HideKeypadLayer();
    StopGlow();
    UnlightKeys();
    if (pageSlide)
        pageSlide->stop();
    pageLift = 0;
    layoutMain->move(0, TopBarHeight);
    setFocus();
    VirtualKeyboard::Listen({ [this](const QRect& bounds) {
                                 QWidget* focused = focusWidget();
                                 if (!focused)
                                     return;
                                 const int bottom = focused->mapTo(this, QPoint(0, focused->height())).y();
                                 const int overlap = bottom - mapFromGlobal(bounds.topLeft()).y();
                                 if (overlap > 0)
                                     PageOffset(overlap);
                             },
        [this] {
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
            PageOffset(0);
        } });
}

void TRace::PageOffset(int bottom)
{
    layoutPageOffset->move(0, -bottom);
}

void TRace::closeEvent(QCloseEvent* event)
{
    if (uploading) {
        event->ignore();
        return;
    }
    if (Statistics)
        Statistics->Log(QStringLiteral("Finished edit"));
    // The window itself closed with no events screen to return to: keep the results, then end.
    if (!closingByBack && eventsScreenVisible && !eventsScreenVisible()) {
        leaving = true;
        // A value still on the keypad is the official's last entry: it is kept as OK keeps it.
        if (keypadOpen) {
            CommitEdit();
            keypadOpen = false;
            RecomputePlaces();
        }
        SaveResults();
        leaving = false;
        if (closeApplication)
            closeApplication();
    }
    closingByBack = false;
    timerNomAll->stop();
    VirtualKeyboard::StopListening();
    ShowBuildingTab();
    if (keypadOpen) {
        keypadOpen = false;
        HideKeypadLayer();
    }
    DismissTieDialog();
    layoutUploadStatus->hide();
    UploadStatusList()->clear();
    uploadBatch = {};
    // The cards of a thousand entrants go once the screen handed back to has been drawn, not in the turn
    // that builds it.
    QTimer::singleShot(ReleaseCardsAfterMs, this, [this, list = nominatedList] { ReleaseCards(list); });
    QWidget::closeEvent(event);
}

// Keypad.

void TRace::UpdatePlaces(CardState&)
{
    // The entry reaches the disk first. The placing and the save take about one atomic write, well inside a
    // frame; the card, marked for a paint by its change, then shows the value with its new place when the
    // event loop paints next.
    RecomputePlaces();
}

bool TRace::IsNominatedList(const CardList* list) const
{
    return list && list == nominatedList;
}

QWidget* TRace::OverlayParent() const
{
    return const_cast<TRace*>(this);
}

bool TRace::eventFilter(QObject* watched, QEvent* event)
{
    // The title and the record share their line: either one shown, hidden or moved resizes the other, often
    // while the page is hidden for a build, after the form's own fitting.
    if ((watched == LabelTitle || watched == labelCR) && event->type() == QEvent::Resize)
        FitTopLabel(static_cast<QLabel*>(watched));
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == labelCR) {
            LabelCRClick();
            return true;
        }
        if (watched == labelCRs) {
            LabelCRsClick();
            return true;
        }
    }
    if (KeypadTap(watched, event) || DenominatedTap(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}
