#include "results/RaceForm.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Animation.h"
#include "platform/VirtualKeyboard.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/TieDialog.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

TRace* Race = nullptr;

namespace {
constexpr int TabNominated = 0;
constexpr int TabDenominated = 1;
constexpr int TabBuilding = 2;
constexpr int TopBarHeight = 50;
const QString DarkBlue = QStringLiteral("#15639C");

QString RowKey(const TListBoxResults* card)
{
    return card->State().entrant->eventType + card->State().entrant->memberGuid;
}

bool TimeEvent(const TListBoxResults* card)
{
    return TUtilities::IsMinutesSeconds(card->State().eventData->unitOfMeasure);
}

// The Denominate key's bin, drawn so that it needs no font glyph.
QImage TrashIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x15, 0x63, 0x9C), size / 12.0));
    const qreal u = size / 16.0;
    painter.drawLine(QPointF(3 * u, 4 * u), QPointF(13 * u, 4 * u));
    painter.drawRect(QRectF(6.5 * u, 2 * u, 3 * u, 2 * u));
    painter.drawRect(QRectF(4 * u, 4 * u, 8 * u, 10 * u));
    for (qreal x : { 6.5, 8.0, 9.5 })
        painter.drawLine(QPointF(x * u, 6 * u), QPointF(x * u, 12 * u));
    return image;
}

// The upload image: a white cloud with an arrow pointing up, drawn so that it needs no font glyph.
QImage UploadIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(1 * u, 6 * u, 6 * u, 6 * u));
    painter.drawEllipse(QRectF(4 * u, 3 * u, 8 * u, 8 * u));
    painter.drawEllipse(QRectF(9 * u, 6 * u, 6 * u, 6 * u));
    painter.drawRect(QRectF(4 * u, 9 * u, 8 * u, 3 * u));
    painter.setPen(QPen(QColor(0x15, 0x63, 0x9C), 1.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(8 * u, 11 * u), QPointF(8 * u, 6 * u));
    painter.drawLine(QPointF(6 * u, 8 * u), QPointF(8 * u, 6 * u));
    painter.drawLine(QPointF(10 * u, 8 * u), QPointF(8 * u, 6 * u));
    return image;
}

// Moves a widget to `to`, at once when animations take no time.
void Slide(QWidget* widget, QPoint to, int ms, QEasingCurve curve, std::function<void()> done = {})
{
    const int duration = Animation::Duration(ms);
    if (duration <= 0) {
        widget->move(to);
        if (done)
            done();
        return;
    }
    auto* animation = new QPropertyAnimation(widget, "pos", widget);
    animation->setDuration(duration);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, widget, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

const char* const FadeName = "fade";

// Fades an overlay in (shown and raised first) or out (hidden at the end). From the moment a fade-out
// starts the overlay lets taps through and no longer counts as shown.
void Fade(QWidget* overlay, bool in, int ms)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(0);
        overlay->setGraphicsEffect(effect);
    }
    if (auto* running = overlay->findChild<QVariantAnimation*>(FadeName, Qt::FindDirectChildrenOnly)) {
        running->setObjectName(QString());
        running->stop();
    }
    const bool wasHidden = overlay->isHidden();
    overlay->setProperty("fadingIn", in);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !in);
    if (in) {
        if (wasHidden)
            effect->setOpacity(0);
        overlay->show();
        overlay->raise();
    } else if (wasHidden) {
        return;
    }
    effect->setEnabled(true);
    const qreal target = in ? 1.0 : 0.0;
    auto finish = [overlay, effect, in] {
        // A fully shown overlay is drawn directly, not through the effect's off-screen copy.
        if (in)
            effect->setEnabled(false);
        else
            overlay->hide();
    };
    const int duration = Animation::Duration(ms);
    if (duration <= 0) {
        effect->setOpacity(target);
        finish();
        return;
    }
    auto* animation = new QVariantAnimation(overlay);
    animation->setObjectName(FadeName);
    animation->setDuration(duration);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(target);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, finish);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FadeShown(const QWidget* overlay)
{
    const QVariant fadingIn = overlay->property("fadingIn");
    return !overlay->isHidden() && (!fadingIn.isValid() || fadingIn.toBool());
}

// Calls back on every pointer release anywhere in the application.
class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(QObject* parent, std::function<void()> released)
        : QObject(parent)
        , onRelease(std::move(released))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd)
            onRelease();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onRelease;
};
} // namespace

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
    BuildControls();
}

TRace::~TRace()
{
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
    labelCR = new QLabel(topBar);
    labelCR->setObjectName(QStringLiteral("LabelCR"));
    labelCR->installEventFilter(this);
    labelCR->hide();
    buttonBack = new QPushButton(QStringLiteral("Event Select"), topBar);
    buttonBack->setObjectName(QStringLiteral("ButtonBack"));
    buttonBack->setFocusPolicy(Qt::NoFocus);
    buttonBack->setStyleSheet(
        QStringLiteral("color: white; background: transparent; border: 1px solid white; "
                       "border-radius: 5px; padding: 4px 8px;"));
    connect(buttonBack, &QPushButton::clicked, this, &TRace::ButtonBackClick);
    imageUpload = new QPushButton(topBar);
    imageUpload->setObjectName(QStringLiteral("ImageUpload"));
    imageUpload->setFocusPolicy(Qt::NoFocus);
    imageUpload->setFlat(true);
    imageUpload->setStyleSheet(QStringLiteral("border: none;"));
    imageUpload->setIcon(QIcon(QPixmap::fromImage(UploadIcon(36))));
    imageUpload->setIconSize(QSize(36, 36));
    imageUpload->setFixedSize(44, 44);
    imageUpload->setToolTip(QStringLiteral("Upload"));
    connect(imageUpload, &QPushButton::clicked, this, &TRace::ButtonUploadClick);
    imageUpload->hide();
    top->addWidget(buttonBack);
    top->addWidget(LabelTitle, 1);
    top->addWidget(labelCR);
    top->addWidget(imageUpload);

    layoutMain = new QWidget(layoutPageOffset);
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(10, 0, 10, 0);
    main->setSpacing(0);
    expandBar = new QWidget(layoutMain);
    auto* bar = new QHBoxLayout(expandBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* expand = new QPushButton(QStringLiteral("Expand all"), expandBar);
    auto* contract = new QPushButton(QStringLiteral("Collapse all"), expandBar);
    for (QPushButton* b : { expand, contract }) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(30);
        bar->addWidget(b);
    }
    connect(expand, &QPushButton::clicked, this, &TRace::ButtonExpandAllClick);
    connect(contract, &QPushButton::clicked, this, &TRace::ButtonContractAllClick);
    expandBar->setFixedHeight(30);
    main->addWidget(expandBar);

    tabControl = new QTabWidget(layoutMain);
    tabControl->setFocusPolicy(Qt::NoFocus);
    nominatedScroll = new QScrollArea;
    nominatedScroll->setWidgetResizable(true);
    nominatedScroll->setFrameShape(QFrame::NoFrame);
    nominatedScroll->setFocusPolicy(Qt::NoFocus);
    listViewDenominated = new QListWidget;
    listViewDenominated->setFocusPolicy(Qt::NoFocus);
    tabControl->addTab(nominatedScroll, QStringLiteral("Nominated"));
    tabControl->addTab(listViewDenominated, QStringLiteral("Denominated"));
    tabControl->addTab(new QWidget, QString());
    connect(tabControl, &QTabWidget::currentChanged, this, &TRace::TabControlChange);
    main->addWidget(tabControl, 1);
    topBar->raise();

    layoutCRs = new QWidget(this);
    layoutCRs->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    auto* crs = new QVBoxLayout(layoutCRs);
    labelCRs = new QLabel(layoutCRs);
    labelCRs->setStyleSheet(QStringLiteral("background: white; color: #15639C; padding: 10px;"));
    labelCRs->installEventFilter(this);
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
        answers->addWidget(b);
    }
    connect(yes, &QPushButton::clicked, this, &TRace::ButtonConfirmEntryClick);
    connect(no, &QPushButton::clicked, this, &TRace::ButtonCancelEntryClick);
    boxLayout->addLayout(answers);
    confirm->addWidget(box, 0, Qt::AlignCenter);
    layoutConfirmEntry->hide();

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
    tabControl->setCurrentIndex(TabBuilding);
    FormResize();
}

QWidget* TRace::BuildKeypad()
{
    auto* pad = new QWidget(layoutKeypadParent);
    pad->setObjectName(QStringLiteral("Keypad"));
    pad->setAttribute(Qt::WA_StyledBackground);
    pad->setStyleSheet(QStringLiteral("#Keypad { background: #15639C; } #Keypad QLabel { color: white; } "
                                      "#Keypad QPushButton { background: white; color: #15639C; border: 2px "
                                      "solid #15639C; border-radius: 4px; }"
                                      "#Keypad QPushButton[lit=\"true\"] { background: #BEE0EA; }"));
    auto* column = new QVBoxLayout(pad);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        resultLabels[i] = new QLabel(pad);
        resultLabels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        resultLabels[i]->setStyleSheet(QStringLiteral("color: white;"));
        resultLabels[i]->installEventFilter(this);
        header->addWidget(resultLabels[i]);
    }
    labelComments = new QLabel(QStringLiteral("Order#"), pad);
    labelComments->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    labelComments->setStyleSheet(QStringLiteral("color: white;"));
    labelComments->installEventFilter(this);
    header->addWidget(labelComments);
    column->addLayout(header);
    editIndicator = new QLabel(QStringLiteral("\u25C6"), pad);
    editIndicator->setStyleSheet(QStringLiteral("color: white;"));
    editIndicator->setFixedHeight(12);
    column->addWidget(editIndicator);

    keyGrid = new QWidget(pad);
    auto* grid = new QGridLayout(keyGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto makeKey = [&](const QString& label, int row, int col, int span = 1) {
        auto* key = new QPushButton(label, keyGrid);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(key, row, col, 1, span);
        return key;
    };
    for (int d = 1; d <= 9; ++d) {
        auto* key = makeKey(QString::number(d), (d - 1) / 3, (d - 1) % 3);
        key->setProperty("keyText", QString::number(d));
        keys << key;
    }
    // The colon shares its cell with the decimal point.
    auto* dotCell = new QWidget(keyGrid);
    auto* dotRow = new QHBoxLayout(dotCell);
    dotRow->setContentsMargins(0, 0, 0, 0);
    dotRow->setSpacing(4);
    buttonColon = new QPushButton(QStringLiteral(":"), dotCell);
    auto* dot = new QPushButton(QStringLiteral("."), dotCell);
    for (QPushButton* k : { buttonColon, dot }) {
        k->setFocusPolicy(Qt::NoFocus);
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        k->setProperty("keyText", k->text());
        dotRow->addWidget(k);
        keys << k;
    }
    grid->addWidget(dotCell, 3, 0);
    auto* zero = makeKey(QStringLiteral("0"), 3, 1);
    zero->setProperty("keyText", QStringLiteral("0"));
    auto* del = makeKey(QStringLiteral("<"), 3, 2);
    del->setProperty("keyText", QString(Keypad::Backspace));
    keys << zero << del;
    for (QPushButton* key : keys)
        connect(key, &QPushButton::clicked, this,
            [this, key] { KeypadInput(key->property("keyText").toString().at(0)); });

    auto* statusCell = new QWidget(keyGrid);
    auto* statusRow = new QHBoxLayout(statusCell);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    buttonDenominate = new QPushButton(statusCell);
    buttonDenominate->setIcon(QIcon(QPixmap::fromImage(TrashIcon(32))));
    buttonDenominate->setIconSize(QSize(28, 28));
    buttonDenominate->setToolTip(QStringLiteral("Denominate"));
    buttonStatus = new QPushButton(QStringLiteral("Status"), statusCell);
    for (QPushButton* k : { buttonDenominate, buttonStatus }) {
        k->setFocusPolicy(Qt::NoFocus);
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        statusRow->addWidget(k);
    }
    grid->addWidget(statusCell, 4, 0);
    buttonPrev = makeKey(QStringLiteral("Prev"), 4, 1);
    buttonNo = makeKey(QStringLiteral("No Throw"), 4, 2);
    auto* cancel = makeKey(QStringLiteral("Cancel"), 5, 0);
    buttonNext = makeKey(QStringLiteral("Next"), 5, 1);
    auto* ok = makeKey(QStringLiteral("OK"), 5, 2);
    connect(buttonPrev, &QPushButton::clicked, this, &TRace::ButtonPrevClick);
    connect(buttonNext, &QPushButton::clicked, this, &TRace::ButtonNextClick);
    connect(buttonNo, &QPushButton::clicked, this, &TRace::ButtonNoClick);
    connect(cancel, &QPushButton::clicked, this, &TRace::ButtonCancelEditClick);
    connect(ok, &QPushButton::clicked, this, &TRace::ButtonFinishEditClick);
    connect(buttonStatus, &QPushButton::clicked, this, [this] { comboBoxStatus->showPopup(); });
    column->addWidget(keyGrid, 1, Qt::AlignHCenter);

    // A pressed key stays light blue until the pointer is released anywhere, then every key is white.
    for (QPushButton* key : keyGrid->findChildren<QPushButton*>())
        connect(key, &QPushButton::pressed, this, [this, key] { LightKey(key); });
    releaseWatcher = new ReleaseWatcher(this, [this] { UnlightKeys(); });

    comboBoxStatus = new QComboBox(pad);
    comboBoxStatus->setFocusPolicy(Qt::NoFocus);
    comboBoxStatus->setFixedSize(1, 1);
    connect(comboBoxStatus, &QComboBox::currentIndexChanged, this, &TRace::ComboBoxStatusChange);
    return pad;
}

void TRace::RecreateNominatedList()
{
    editRow = nullptr;
    delete nominatedScroll->takeWidget();
    nominatedList = new CardList;
    nominatedScroll->setWidget(nominatedList);
    nominatedRows.clear();
    denominatedRows.clear();
    listViewDenominated->clear();
    listViewDenominated->show();
}

void TRace::PrepareOpening()
{
    RecreateNominatedList();
    hjAttemptMode = false;
    heightsConsistent = true;
    hjHeights.clear();
    storedCache.clear();
    imageUpload->hide();
    DismissTieDialog();
    layoutUploadStatus->hide();
    uploadBatch = {};
    UpdateTabCounts();
    ShowProgress(QStringLiteral("Loading local data..."));
    show();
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
    if (sources.loadDayEntries)
        sources.loadDayEntries();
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
    labelNominated->clear();
    labelDenominated->clear();
    layoutSubProgress->show();
    savedTabIndex = tabControl->currentIndex();
    tabControl->setTabVisible(TabNominated, false);
    tabControl->setTabVisible(TabDenominated, false);
    tabControl->setTabVisible(TabBuilding, true);
    tabControl->setCurrentIndex(TabBuilding);
    nominatedList->setEnabled(false);
    nominatedList->hide();
    layoutMain->setEnabled(false);
    layoutMain->hide();
    timerLoad->start();
}

bool TRace::Building() const
{
    return timerLoad->isActive() || (layoutProgress->isVisible() && ProgressShown());
}

void TRace::TimerLoadTimer()
{
    timerLoad->stop();
    labelProgress->setText(QStringLiteral("Populating result list..."));
    if (rowsBuilt < static_cast<int>(entrants.size())) {
        AddEntrantRow(entrants[static_cast<size_t>(rowsBuilt)]);
        UpdateTabCounts();
        ++rowsBuilt;
        progressBar->setValue(rowsBuilt);
        timerLoad->start();
        return;
    }
    labelProgress->setText(QStringLiteral("Updating nomination counts..."));
    UpdateTabCounts();
    SyncDenominatedView();
    labelProgress->setText(QStringLiteral("Updating places..."));
    // An opening without entrants has nothing to place.
    if (!nominatedRows.isEmpty() || !denominatedRows.isEmpty())
        RecomputePlaces();

    layoutSubProgress->hide();
    nominatedList->setEnabled(true);
    nominatedList->show();
    tabControl->setTabVisible(TabNominated, true);
    tabControl->setTabVisible(TabDenominated, true);
    tabControl->setCurrentIndex(savedTabIndex > 1 ? 0 : savedTabIndex);
    tabControl->setTabVisible(TabBuilding, false);
    layoutMain->setEnabled(true);
    layoutMain->show();
    RepaintRows();
    HideProgress();
}

const t_result* TRace::StoredResultFor(const t_event_result_guids& entrant)
{
    const auto member = QXData->GetMember(entrant.memberGuid);
    if (!member || !loadEventResults)
        return nullptr;
    const QString key = entrant.eventType + QLatin1Char('\n') + entrant.heattype + QLatin1Char('\n')
        + member->ageGroup + QLatin1Char('\n') + member->gender;
    auto found = storedCache.find(key);
    if (found == storedCache.end())
        found = storedCache.insert(
            key, loadEventResults(entrant.eventType, entrant.heattype, member->ageGroup, member->gender));
    std::vector<const t_result*> group;
    group.reserve(static_cast<size_t>(found->size()));
    for (const auto& r : *found)
        group.push_back(r.get());
    return CardState::FindStoredResult(group, entrant.memberGuid, entrant.heattype);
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
        auto* item = new QListWidgetItem(s.IDNameText() + QStringLiteral("   <"));
        item->setData(Qt::UserRole, key);
        item->setData(Qt::UserRole + 1, s.result->membershipNumber);
        item->setSizeHint(QSize(0, 50));
        listViewDenominated->addItem(item);
    }
}

void TRace::DenominateAfterSwipe(TListBoxResults* row)
{
    if (!row || !nominatedRows.contains(row))
        return;
    nominatedRows.removeAll(row);
    denominatedRows << row;
    row->AttachToList(nullptr);
    row->ResetSwipe();
    UpdateTabCounts();
    SyncDenominatedView();
    RepaintRows();
}

void TRace::ShowProgress(const QString& text)
{
    labelProgress->setText(text);
    layoutProgress->setGeometry(rect());
    Fade(layoutProgress, true, 300);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TRace::HideProgress()
{
    Fade(layoutProgress, false, 300);
}

bool TRace::ProgressShown() const
{
    return FadeShown(layoutProgress);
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
    Fade(layoutCRs, true, 300);
}

void TRace::LabelCRsClick()
{
    Fade(layoutCRs, false, 300);
}

bool TRace::CRsShown() const
{
    return FadeShown(layoutCRs);
}

QString TRace::CRLabelText() const
{
    return labelCR->isHidden() ? QString() : labelCR->text();
}

void TRace::TabControlChange(int index)
{
    ShowExpandBar(index == TabNominated);
}

void TRace::ShowExpandBar(bool show, bool quick)
{
    if (show == expandBarShown)
        return;
    expandBarShown = show;
    // A change of mind mid-way turns the bar around from where it is.
    if (expandBarAnimation)
        expandBarAnimation->stop();
    constexpr int BarHeight = 30;
    const int duration = Animation::Duration(quick ? 150 : 400);
    if (show && expandBar->isHidden())
        expandBar->setFixedHeight(0);
    if (show)
        expandBar->show();
    const auto finish = [this, show] {
        expandBar->setFixedHeight(BarHeight);
        expandBar->setVisible(show);
    };
    if (duration <= 0) {
        finish();
        return;
    }
    expandBarAnimation = new QVariantAnimation(this);
    expandBarAnimation->setDuration(duration);
    expandBarAnimation->setStartValue(expandBar->height());
    expandBarAnimation->setEndValue(show ? BarHeight : 0);
    expandBarAnimation->setEasingCurve(show ? QEasingCurve::OutBack : QEasingCurve::InBack);
    connect(expandBarAnimation, &QVariantAnimation::valueChanged, expandBar,
        [this](const QVariant& value) { expandBar->setFixedHeight(std::max(0, value.toInt())); });
    connect(expandBarAnimation, &QVariantAnimation::finished, this, finish);
    expandBarAnimation->start(QAbstractAnimation::DeleteWhenStopped);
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

    const int padHeight = h / 2;
    layoutKeypadParent->setGeometry(rect());
    keypad->resize(w, padHeight);
    if (keypadOpen)
        keypad->move(0, h - padHeight);
    const int gridWidth = std::min(w, padHeight * 3 / 2);
    keyGrid->setFixedWidth(gridWidth);
    int labelWidth = std::min(100, gridWidth / 3);
    int commentWidth = std::min(100, w - 10 - 3 * labelWidth);
    if (commentWidth < 20) {
        labelWidth = std::min(60, gridWidth / 4);
        commentWidth = std::min(60, w - 10 - 3 * labelWidth);
    }
    for (QLabel* l : resultLabels)
        l->setFixedWidth(labelWidth);
    labelComments->setFixedWidth(std::max(0, commentWidth));
    buttonColon->setFixedWidth(std::max(10, gridWidth / 6 - 8));
    buttonDenominate->setFixedWidth(std::max(10, gridWidth / 6 - 8));
    QFont keyFont = font();
    keyFont.setPixelSize(21);
    for (QPushButton* k : keyGrid->findChildren<QPushButton*>())
        k->setFont(keyFont);
    for (QLabel* l : resultLabels)
        l->setFont(keyFont);
    labelComments->setFont(keyFont);
    QFont title = font();
    title.setPixelSize(20);
    LabelTitle->setFont(title);
    if (keypadOpen)
        PositionEditIndicator(false);
    LayoutToolbar();
}

void TRace::LayoutToolbar()
{
    // The right-hand images give way, one pixel at a time, until the back button fits beside them.
    constexpr int ImageWidth = 70;
    QList<QWidget*> images { imageUpload };
    int width = ImageWidth;
    const auto leftEdge = [&] {
        int edge = topBar->width() - topBar->layout()->contentsMargins().right();
        for (QWidget* image : images)
            if (!image->isHidden())
                edge -= width;
        return edge;
    };
    const int backWidth = buttonBack->sizeHint().width() + topBar->layout()->contentsMargins().left();
    while (backWidth > leftEdge() && width > 1)
        --width;
    for (QWidget* image : images)
        image->setFixedWidth(width);
}

void TRace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TRace::ClearRows()
{
    tabControl->setTabVisible(TabBuilding, true);
    tabControl->setCurrentIndex(TabBuilding);
    layoutMain->setEnabled(false);
    layoutMain->hide();
}

void TRace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    ClearRows();
    nominatedRows.clear();
    denominatedRows.clear();
    searchText.clear();
    editBuffer.Open(QString(), 0, false);
    keypadOpen = false;
    layoutKeypadParent->hide();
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
#ifdef Q_OS_WIN
    if (!closingByBack && eventsScreenVisible && !eventsScreenVisible()) {
        SaveResults();
        if (closeApplication)
            closeApplication();
    }
#endif
    closingByBack = false;
    VirtualKeyboard::StopListening();
    ClearRows();
    if (keypadOpen) {
        keypadOpen = false;
        layoutKeypadParent->hide();
    }
    DismissTieDialog();
    layoutUploadStatus->hide();
    UploadStatusList()->clear();
    uploadBatch = {};
    RecreateNominatedList();
    QWidget::closeEvent(event);
}

// Keypad.

void TRace::OpenKeypad(CardState& card, int column)
{
    OpenKeypad(TListBoxResults::Of(card), column);
}

void TRace::OpenKeypad(TListBoxResults* row, int column)
{
    if (!row || !row->IsValid())
        return;
    const bool wasOpen = keypadOpen;
    keypadOpen = true;
    PageOffset(0);
    editRow = row;
    CardState& s = row->State();
    editBuffer.Open(column < 3 ? s.result->fieldResult(column) : QString(), column, TimeEvent(row));
    const bool single = s.SingleResult();
    resultLabels[0]->setVisible(!single);
    resultLabels[2]->setVisible(!single);
    for (int i = 0; i < 3; ++i)
        resultLabels[i]->setText(s.result->fieldResult(i));
    labelComments->setText(s.result->comments.isEmpty() ? QStringLiteral("Order#") : s.result->comments);
    buttonStatus->show();
    buttonNo->show();
    if (wasOpen) {
        ScrollRowAboveKeypad();
    } else {
        buttonColon->setVisible(TimeEvent(row));
        layoutKeypadParent->show();
        layoutKeypadParent->raise();
        layoutConfirmEntry->raise();
        layoutProgress->raise();
        FormResize();
        MoveKeypad(true);
    }
    HighlightColumn(column);
    if (column == Keypad::CommentColumn) {
        buttonStatus->hide();
        buttonNo->hide();
    }
    const int index = nominatedList->IndexOf(row);
    buttonPrev->setText(index == 0 ? QStringLiteral("Last") : QStringLiteral("Prev"));
    buttonNext->setText(
        index == nominatedList->Count() - 1 ? QStringLiteral("First") : QStringLiteral("Next"));
    ShowStatusItems();
}

void TRace::HighlightColumn(int column)
{
    StopGlow();
    QLabel* labels[] = { resultLabels[0], resultLabels[1], resultLabels[2], labelComments };
    for (int i = 0; i < 4; ++i)
        labels[i]->setContentsMargins(0, 0, 0, i == column ? 15 : 0);
    QLabel* target = labels[std::clamp(column, 0, 3)];
    auto* glow = new QGraphicsDropShadowEffect(target);
    glow->setOffset(0, 0);
    glow->setBlurRadius(18);
    glow->setColor(Qt::white);
    target->setGraphicsEffect(glow);
    const int duration = Animation::Duration(500);
    if (duration > 0) {
        glowPulse = new QVariantAnimation(this);
        glowPulse->setDuration(2 * duration);
        glowPulse->setKeyValueAt(0, 0.0);
        glowPulse->setKeyValueAt(0.5, 1.0);
        glowPulse->setKeyValueAt(1, 0.0);
        glowPulse->setLoopCount(-1);
        connect(glowPulse, &QVariantAnimation::valueChanged, glow, [glow](const QVariant& value) {
            QColor color(Qt::white);
            color.setAlphaF(static_cast<float>(value.toReal()));
            glow->setColor(color);
        });
        glowPulse->start(QAbstractAnimation::DeleteWhenStopped);
    }
    PositionEditIndicator(true);
}

void TRace::StopGlow()
{
    if (glowPulse)
        glowPulse->stop();
    for (QLabel* label : { resultLabels[0], resultLabels[1], resultLabels[2], labelComments })
        label->setGraphicsEffect(nullptr);
}

void TRace::PositionEditIndicator(bool animate)
{
    const int column = editBuffer.Column();
    QLabel* target = column < 3 ? resultLabels[std::clamp(column, 0, 2)] : labelComments;
    keypad->layout()->activate();
    const int left = std::max(0,
        target->x() + target->width() / 2
            - editIndicator->fontMetrics().horizontalAdvance(editIndicator->text()) / 2);
    if (indicatorSlide)
        indicatorSlide->stop();
    const int duration = animate ? Animation::Duration(200) : 0;
    if (duration <= 0) {
        editIndicator->setContentsMargins(left, 0, 0, 0);
        return;
    }
    indicatorSlide = new QVariantAnimation(this);
    indicatorSlide->setDuration(duration);
    indicatorSlide->setStartValue(editIndicator->contentsMargins().left());
    indicatorSlide->setEndValue(left);
    connect(indicatorSlide, &QVariantAnimation::valueChanged, editIndicator,
        [this](const QVariant& value) { editIndicator->setContentsMargins(value.toInt(), 0, 0, 0); });
    indicatorSlide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TRace::LightKey(QPushButton* key)
{
    if (litKeys.isEmpty())
        qApp->installEventFilter(releaseWatcher);
    if (!litKeys.contains(key))
        litKeys << key;
    key->setProperty("lit", true);
    key->style()->unpolish(key);
    key->style()->polish(key);
}

void TRace::UnlightKeys()
{
    if (litKeys.isEmpty())
        return;
    qApp->removeEventFilter(releaseWatcher);
    for (QPushButton* key : std::exchange(litKeys, {})) {
        key->setProperty("lit", false);
        key->style()->unpolish(key);
        key->style()->polish(key);
    }
}

void TRace::ShowStatusItems()
{
    statusChangeOff = true;
    const CardState& s = editRow->State();
    statusItems = Keypad::StatusItems(s.Category());
    comboBoxStatus->clear();
    for (const auto& item : statusItems)
        comboBoxStatus->addItem(item.text);
    buttonNo->setText(Keypad::FoulKeyLabel(s.Category(), s.Status()));
    comboBoxStatus->setCurrentIndex(Keypad::StatusIndex(statusItems, s.Status()));
    statusChangeOff = false;
}

QString TRace::FoulKeyText() const
{
    return buttonNo->text();
}

QString TRace::StatusText() const
{
    return comboBoxStatus->currentText();
}

void TRace::MoveKeypad(bool open)
{
    const int padHeight = height() / 2;
    if (open) {
        keypad->move(0, height());
        Slide(keypad, QPoint(0, height() - padHeight), 400, QEasingCurve::InOutSine,
            [this] { ScrollRowAboveKeypad(); });
    } else {
        Slide(keypad, QPoint(0, height()), 300, QEasingCurve::InBack, [this] {
            if (!keypadOpen) {
                layoutKeypadParent->hide();
                StopGlow();
            }
        });
    }
}

void TRace::ScrollRowAboveKeypad()
{
    if (!editRow || !nominatedList)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!editRow || !nominatedList || !keypadOpen)
        return;
    // The page lifts (at most by the keypad's height, so that nothing shows below it) until the row's
    // bottom meets the keypad's top; what the lift cannot cover the list scrolls. Measured at rest.
    QScrollBar* bar = nominatedScroll->verticalScrollBar();
    const int padHeight = height() / 2;
    const int keypadTop = height() - padHeight;
    const int rowTop = TopBarHeight + editRow->mapTo(layoutMain, QPoint(0, 0)).y();
    const int viewTop = TopBarHeight + nominatedScroll->viewport()->mapTo(layoutMain, QPoint(0, 0)).y();
    const int rowBottom = rowTop + std::min(editRow->height(), TListBoxResults::CollapsedHeight);
    const int need = rowBottom - keypadTop;
    int scroll = need - std::clamp(need, 0, padHeight);
    if (need < 0 && rowTop < viewTop)
        scroll = rowTop - viewTop;
    const int newScroll = std::clamp(bar->value() + scroll, bar->minimum(), bar->maximum());
    SlidePage(std::clamp(need - (newScroll - bar->value()), 0, padHeight), newScroll);
}

void TRace::ScrollPageBack()
{
    SlidePage(0, nominatedScroll->verticalScrollBar()->value());
}

void TRace::SlidePage(int lift, int scroll)
{
    if (pageSlide)
        pageSlide->stop();
    pageLift = lift;
    QScrollBar* bar = nominatedScroll->verticalScrollBar();
    const QPoint to(0, TopBarHeight - lift);
    const int duration = Animation::Duration(200);
    if (duration <= 0) {
        layoutMain->move(to);
        bar->setValue(scroll);
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    auto* move = new QPropertyAnimation(layoutMain, "pos", group);
    move->setEndValue(to);
    auto* roll = new QPropertyAnimation(bar, "value", group);
    roll->setEndValue(scroll);
    for (QPropertyAnimation* animation : { move, roll }) {
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::InOutSine);
    }
    // Prev and Next wait for the page: they measure the next row where it lands.
    buttonPrev->setEnabled(false);
    buttonNext->setEnabled(false);
    connect(group, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Stopped) {
            buttonPrev->setEnabled(true);
            buttonNext->setEnabled(true);
        }
    });
    pageSlide = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TRace::PageSliding() const
{
    return pageSlide && pageSlide->state() == QAbstractAnimation::Running;
}

void TRace::KeypadInput(QChar key)
{
    if (!keypadOpen || !editRow)
        return;
    editBuffer.Input(key);
    const int column = editBuffer.Column();
    if (column == Keypad::CommentColumn) {
        labelComments->setText(editBuffer.Text());
        editRow->SetComment(editBuffer.Text());
    } else {
        resultLabels[column]->setText(editBuffer.Text());
    }
}

void TRace::CommitEdit()
{
    if (!editRow)
        return;
    const int index = comboBoxStatus->currentIndex();
    if (index >= 0 && index < static_cast<int>(statusItems.size()))
        editRow->State().SetStatus(statusItems[static_cast<size_t>(index)].code);
    if (editBuffer.Column() < Keypad::CommentColumn)
        editRow->State().SetFieldResult(editBuffer.Text(), editBuffer.Column());
}

void TRace::CloseKeypad()
{
    keypadOpen = false;
    ScrollPageBack();
    MoveKeypad(false);
    RecomputePlaces();
}

void TRace::ButtonFinishEditClick()
{
    CommitEdit();
    CloseKeypad();
}

void TRace::ButtonCancelEditClick()
{
    CloseKeypad();
}

void TRace::Walk(int step)
{
    if (PageSliding())
        return;
    CommitEdit();
    if (!editRow || !nominatedList) {
        CloseKeypad();
        return;
    }
    std::vector<bool> visible;
    for (int i = 0; i < nominatedList->Count(); ++i)
        visible.push_back(!nominatedList->At(i)->isHidden());
    const int found = Keypad::WalkRows(visible, nominatedList->IndexOf(editRow), step);
    if (found < 0) {
        CloseKeypad();
        return;
    }
    TListBoxResults* next = nominatedList->At(found);
    const int column = editBuffer.Column();
    next->SetExpanded(true, false);
    if (next != editRow)
        editRow->SetExpanded(false, false);
    // Opening on it slides the page and scrolls the list to it.
    OpenKeypad(next, column);
}

void TRace::ButtonNextClick()
{
    Walk(1);
}

void TRace::ButtonPrevClick()
{
    Walk(-1);
}

void TRace::LabelClick(int column)
{
    if (!keypadOpen || !editRow || column == editBuffer.Column())
        return;
    CommitEdit();
    OpenKeypad(editRow, column);
}

void TRace::ComboBoxStatusChange(int index)
{
    if (statusChangeOff || !editRow || index < 0 || index >= static_cast<int>(statusItems.size()))
        return;
    CardState& s = editRow->State();
    s.SetStatus(statusItems[static_cast<size_t>(index)].code);
    if (s.Category() == QLatin1String("running"))
        buttonNo->setText(Keypad::FoulKeyNextLabel(s.Status()));
    s.SetFieldResult(editBuffer.Text(), editBuffer.Column());
}

void TRace::ButtonNoClick()
{
    if (!editRow)
        return;
    CardState& s = editRow->State();
    const QString category = s.Category();
    if (category == QLatin1String("throwing")) {
        editBuffer.SetText(QStringLiteral("No Throw"));
    } else if (category == QLatin1String("jumping")) {
        editBuffer.SetText(QStringLiteral("No Jump"));
    } else {
        const QString status = Keypad::FoulKeyStatus(buttonNo->text());
        statusChangeOff = true;
        const int item = Keypad::StatusIndexOfCode(statusItems, status);
        if (item >= 0)
            comboBoxStatus->setCurrentIndex(item);
        statusChangeOff = false;
        s.SetStatus(status);
        buttonNo->setText(Keypad::FoulKeyNextLabel(status));
        s.SetFieldResult(editBuffer.Text(), editBuffer.Column());
    }
    if (editBuffer.Column() < Keypad::CommentColumn)
        resultLabels[editBuffer.Column()]->setText(editBuffer.Text());
}

void TRace::ConfirmUnexpectedResult(
    bool higher, const QString& firstname, const QString& resultText, std::function<void(bool)> answer)
{
    labelConfirmEntry->setText(Keypad::UnexpectedResultText(higher, firstname, resultText));
    confirmCallback = std::move(answer);
    layoutConfirmEntry->setGeometry(rect());
    Fade(layoutConfirmEntry, true, 300);
}

bool TRace::ConfirmShown() const
{
    return FadeShown(layoutConfirmEntry);
}

void TRace::ButtonConfirmEntryClick()
{
    auto answer = std::move(confirmCallback);
    confirmCallback = nullptr;
    Fade(layoutConfirmEntry, false, 300);
    if (answer)
        answer(true);
}

void TRace::ButtonCancelEntryClick()
{
    auto answer = std::move(confirmCallback);
    confirmCallback = nullptr;
    Fade(layoutConfirmEntry, false, 300);
    if (answer)
        answer(false);
}

void TRace::UpdatePlaces(CardState&)
{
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

bool TRace::event(QEvent* event)
{
    // Tab and Shift+Tab walk the rows instead of moving focus while the keypad or a question is open.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (keypadOpen || ConfirmShown())) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TRace::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Back) {
        if (CRsShown())
            LabelCRsClick();
        else if (ConfirmShown())
            ButtonCancelEntryClick();
        else if (!ProgressShown())
            ButtonBackClick();
        return;
    }
    if (ConfirmShown()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ButtonConfirmEntryClick();
        else if (key == Qt::Key_Escape)
            ButtonCancelEntryClick();
        return;
    }
    if (!keypadOpen || !editRow) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int column = editBuffer.Column();
    switch (key) {
    case Qt::Key_Backspace:
        KeypadInput(Keypad::Backspace);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        shift ? ButtonPrevClick() : ButtonNextClick();
        return;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        ButtonPrevClick();
        return;
    case Qt::Key_Down:
        ButtonNextClick();
        return;
    case Qt::Key_Escape:
        ButtonCancelEditClick();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Only through the columns the card shows, so that no value lands in a hidden one.
        const int next
            = Keypad::StepColumn(column, key == Qt::Key_Left ? -1 : 1, editRow->State().SingleResult());
        if (next >= 0) {
            CommitEdit();
            OpenKeypad(editRow, next);
        }
        return;
    }
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && Keypad::IsKeypadKey(text.at(0)) && key != Qt::Key_Delete)
        KeypadInput(text.at(0));
}

bool TRace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == labelCR) {
            LabelCRClick();
            return true;
        }
        if (watched == labelCRs) {
            LabelCRsClick();
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == resultLabels[i]) {
                LabelClick(i);
                return true;
            }
        if (watched == labelComments) {
            LabelClick(Keypad::CommentColumn);
            return true;
        }
    }
    // A tap on the dimmed area around the keypad finishes the edit.
    if (watched == layoutKeypadParent && event->type() == QEvent::MouseButtonPress) {
        ButtonFinishEditClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
