/*
 * Runs the touch screen on which an official types members and results for one heat, row by row.
 * OpenManual empties the list and adds one blank row; naming somebody in the blank row adds the
 * next, so the list grows as it is filled. The rows report focus, member and result changes
 * through callbacks, and the decisions on places, keys, saving and upload records are taken by
 * ManualScreen on the rows' live states. Leaving by Back or by closing first ends the edit in
 * progress, so that its value is stored before the files are written. The key bar, progress layer
 * and upload status lie over the scrolling page and are positioned by hand.
 */
#include "manual/RaceManualForm.h"

#include "manual/FixedShapeEdit.h"
#include "manual/ListBoxManual.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "platform/VirtualKeyboard.h"
#include "platform/ui/TouchScrolling.h"
#include "results/ToolIcons.h"
#include "service/WebForm.h"
#include "service/ui/UploadStatusList.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "widgets/Animate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

TRaceManual* RaceManual = nullptr;

namespace {
// Also the distance by which the bar is pushed below the form while it waits there.
constexpr int KeyBarHeight = 54;
constexpr int KeyBarMoveMs = 200;
constexpr int ProgressFadeMs = 300;
// Room kept around a field scrolled into view.
constexpr int FocusMargin = 10;
// The values index keyPad, and the arrays in BuildKeyPad follow the same order, so a new or moved
// key has to change in both places.
enum Key { KeyLeft, KeyRight, KeyUp, KeyDown, KeySwitch };
} // namespace

TRaceManual::TRaceManual(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RaceManual"));
    setWindowTitle(QStringLiteral("Results"));
    Build();
}

// The keyboard callbacks registered in showEvent capture this form, so listening ends before
// anything is torn down.
TRaceManual::~TRaceManual()
{
    VirtualKeyboard::StopListening();
    ClearRows();
}

// Stacks the layers: the tiled background at the back, the scrolling page in the form's layout,
// then the key bar, the progress layer and the upload status as direct children outside that
// layout. Those outside get their geometry from resizeEvent, PlaceKeyBar and the methods that show
// them.
void TRaceManual::Build()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#RaceManual { background: #BEE0EA; }"));
    imageBG = new QWidget(this);
    imageBG->setObjectName(QStringLiteral("ImageBG"));
    imageBG->setAutoFillBackground(true);
    QPalette tiled = imageBG->palette();
    tiled.setBrush(QPalette::Window, QBrush(UtilitiesUi::BackgroundTile()));
    imageBG->setPalette(tiled);
    imageBG->lower();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mainScrollBox = new QScrollArea(this);
    mainScrollBox->setObjectName(QStringLiteral("MainScrollBox"));
    mainScrollBox->setFrameShape(QFrame::NoFrame);
    mainScrollBox->setWidgetResizable(true);
    mainScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(mainScrollBox);
    mainScrollBox->setStyleSheet(
        QStringLiteral("QScrollArea, #LayoutPageOffset { background: transparent; }"));
    outer->addWidget(mainScrollBox);

    layoutPageOffset = new QWidget;
    layoutPageOffset->setObjectName(QStringLiteral("LayoutPageOffset"));
    auto* page = new QVBoxLayout(layoutPageOffset);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* topBar = new QWidget(layoutPageOffset);
    topBar->setObjectName(QStringLiteral("LayoutBack"));
    topBar->setAttribute(Qt::WA_StyledBackground);
    topBar->setStyleSheet(QStringLiteral("#LayoutBack { background: #15639C; }"));
    topBar->setFixedHeight(44);
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(5, 0, 5, 0);
    buttonBack = new QPushButton(QStringLiteral("Event Select"), topBar);
    buttonBack->setObjectName(QStringLiteral("ButtonBack"));
    buttonBack->setFixedWidth(150);
    buttonBack->setMinimumHeight(40);
    // Clicking Back leaves the focus in the edit, which is why ButtonBackClick has to end the edit
    // itself.
    buttonBack->setFocusPolicy(Qt::NoFocus);
    buttonBack->setStyleSheet(
        QStringLiteral("color: white; background: transparent; border: 1px solid white; "
                       "border-radius: 5px; padding: 4px 8px;"));
    connect(buttonBack, &QPushButton::clicked, this, &TRaceManual::ButtonBackClick);
    top->addWidget(buttonBack);
    top->addStretch();
    buttonUpload = new QPushButton(topBar);
    buttonUpload->setObjectName(QStringLiteral("ButtonUpload"));
    buttonUpload->setFocusPolicy(Qt::NoFocus);
    buttonUpload->setStyleSheet(QStringLiteral("border: none;"));
    buttonUpload->setIcon(
        QIcon(QPixmap::fromImage(ToolIcons::UploadCloud(32, Qt::white, QColor(0x15, 0x63, 0x9C)))));
    buttonUpload->setIconSize(QSize(32, 32));
    buttonUpload->setFixedSize(60, 40);
    buttonUpload->setToolTip(QStringLiteral("Upload"));
    // Stays hidden until UpdateUploadIcon finds a row that waits for upload.
    buttonUpload->hide();
    connect(buttonUpload, &QPushButton::clicked, this, &TRaceManual::ButtonUploadClick);
    top->addWidget(buttonUpload);
    page->addWidget(topBar);

    labelTitle = new QLabel(layoutPageOffset);
    labelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = labelTitle->font();
    titleFont.setPointSize(20);
    labelTitle->setFont(titleFont);
    labelTitle->setAlignment(Qt::AlignCenter);
    page->addWidget(labelTitle);

    listBoxResults = new QWidget(layoutPageOffset);
    listBoxResults->setObjectName(QStringLiteral("ListBoxResults"));
    listLayout = new QVBoxLayout(listBoxResults);
    listLayout->setContentsMargins(10, 10, 10, 10);
    listLayout->setSpacing(0);
    // The stretch stays the last item of the list and pushes the rows to the top; AppendBlankRow
    // counts on it being there.
    listLayout->addStretch();
    page->addWidget(listBoxResults, 1);
    mainScrollBox->setWidget(layoutPageOffset);

    layoutKeyPad = BuildKeyPad();

    layoutProgress = new QWidget(this);
    layoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
    layoutProgress->setAttribute(Qt::WA_StyledBackground);
    layoutProgress->setStyleSheet(QStringLiteral("#LayoutProgress { background: rgba(0,0,0,128); }"));
    auto* progress = new QVBoxLayout(layoutProgress);
    progress->addStretch();
    aniIndicator = new ActivityIndicator(layoutProgress);
    aniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    progress->addWidget(aniIndicator, 0, Qt::AlignHCenter);
    labelProgress = new QLabel(layoutProgress);
    labelProgress->setObjectName(QStringLiteral("LabelProgress"));
    labelProgress->setStyleSheet(QStringLiteral("color: white;"));
    labelProgress->setAlignment(Qt::AlignCenter);
    progress->addWidget(labelProgress);
    progress->addSpacing(40);
    layoutProgress->hide();

    layoutUploadStatus = new QWidget(this);
    layoutUploadStatus->setObjectName(QStringLiteral("LayoutUploadStatus"));
    layoutUploadStatus->setAttribute(Qt::WA_StyledBackground);
    layoutUploadStatus->setStyleSheet(QStringLiteral("#LayoutUploadStatus { background: rgba(0,0,0,204); }"));
    auto* status = new QVBoxLayout(layoutUploadStatus);
    status->setContentsMargins(20, 20, 20, 20);
    uploadStatusPanel = new UploadStatusPanel(layoutUploadStatus);
    connect(uploadStatusPanel, &UploadStatusPanel::closeClicked, this,
        &TRaceManual::LayoutSubUploadStatusCloseClick);
    status->addWidget(uploadStatusPanel, 1);
    // FadeUploadStatus casts this layer's graphics effect back to QGraphicsOpacityEffect without a
    // check, so the type must not change here alone.
    layoutUploadStatus->setGraphicsEffect(new QGraphicsOpacityEffect(layoutUploadStatus));
    layoutUploadStatus->hide();

    UtilitiesUi::ApplyLabelTheme(this);
    // Set again after the theme has gone over the form's labels, so that the text ends up white on
    // the dark layer.
    labelProgress->setStyleSheet(QStringLiteral("color: white;"));
    // keyBarBottom is the height of the bar's lower edge above the form's bottom. At -54 the bar
    // starts exactly at the form's lower edge and nothing of it shows.
    keyBarBottom = -KeyBarHeight;
    resize(500, 640);
}

// The bar is a child of the form and not of the page, so it does not scroll away with the rows.
QWidget* TRaceManual::BuildKeyPad()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("LayoutKeyPad"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#LayoutKeyPad { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #E0E0E0); }"
        "#LayoutKeyPad QPushButton { background: white; border: 1px solid #C0C0C0; border-radius: 5px; }"
        "#LayoutKeyPad QPushButton:pressed { background: #BEE0EA; }"));
    auto* keys = new QHBoxLayout(bar);
    keys->setContentsMargins(5, 5, 5, 5);
    // Degrees by which the upward chevron is turned, in the order left, right, up, down.
    const std::array<qreal, 4> turns { -90, 90, 0, 180 };
    const std::array<void (TRaceManual::*)(), 4> clicks { &TRaceManual::ButtonKeyPadLeftClick,
        &TRaceManual::ButtonKeyPadRightClick, &TRaceManual::ButtonKeyPadUpClick,
        &TRaceManual::ButtonKeyPadDownClick };
    const std::array<const char*, 5> names { "ButtonKeyPadLeft", "ButtonKeyPadRight", "ButtonKeyPadUp",
        "ButtonKeyPadDown", "ButtonSwitchKeyboard" };
    // The first four keys get an arrow and a click handler; the fifth gets neither, as turns and
    // clicks have four entries.
    for (int i = 0; i < 5; ++i) {
        keyPad[i] = new QPushButton(bar);
        keyPad[i]->setObjectName(QLatin1String(names[i]));
        // The keys must not take the focus from the edit they move.
        keyPad[i]->setFocusPolicy(Qt::NoFocus);
        keyPad[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        keys->addWidget(keyPad[i], 1);
        if (i < 4) {
            // Without the shared chevron picture the key shows an arrow character, picked by the
            // same index.
            if (Utilities && !Utilities->ChevronUp.isNull())
                keyPad[i]->setIcon(QPixmap::fromImage(Utilities->ChevronUp.transformed(
                    QTransform().rotate(turns[i]), Qt::SmoothTransformation)));
            else
                keyPad[i]->setText(QString(QChar(u"\u2190\u2192\u2191\u2193"[i])));
            connect(keyPad[i], &QPushButton::clicked, this, clicks[i]);
        }
    }
    // The desktop has one keyboard: the switch key only shows what the member edits take.
    keyPad[KeySwitch]->setText(QStringLiteral("Keyboard"));
    bar->setFixedHeight(KeyBarHeight);
    return bar;
}

// Starts the screen afresh for one event and heat. Rows of an earlier opening are deleted, not
// kept, because each row is built with its event and heat. eventType must not be null: its short
// name goes into the title.
void TRaceManual::OpenManual(const std::shared_ptr<t_event_data>& eventType, const QString& heat)
{
    ClearRows();
    event = eventType;
    heatText = heat;
    labelTitle->setText(event->shortName + QStringLiteral(" - ") + heat);
    notSaved.clear();
    show();
    // The list takes its final width before rows are built.
    QApplication::processEvents();
    AppendBlankRow();
    // With just the blank row in the list this also brings the upload icon up to date, which may
    // still be showing for the previous heat.
    RecomputePlaces();
}

// Deletes the rows at once, so it must not be called from inside a row's own callback. The
// pointers to single rows are cleared first and never outlast the rows they point to.
void TRaceManual::ClearRows()
{
    focusedRow = nullptr;
    focusedEdit = nullptr;
    blankRow = nullptr;
    // A row losing the focus as it goes must not call back into the screen.
    for (TListBoxManual* row : rows) {
        row->OnEditEnter = {};
        row->OnMemberChanged = {};
        row->OnResultExit = {};
        row->OnNext = {};
    }
    qDeleteAll(rows);
    rows.clear();
}

// Adds an empty row at the end and makes it the blank row. The screen listens to the row through
// the four callbacks set here, the same four that ClearRows takes off again.
void TRaceManual::AppendBlankRow()
{
    auto* row = new TListBoxManual(listBoxResults, event, heatText);
    // Taken before the row joins the list, so the numbering starts at 0.
    row->SetListIndex(static_cast<int>(rows.size()));
    row->setFixedHeight(TListBoxManual::RowHeight());
    row->OnEditEnter = [this](TListBoxManual* r, QWidget* edit, int field) { EditFocused(r, edit, field); };
    row->OnMemberChanged = [this](TListBoxManual* r, bool) { RowFilled(r); };
    row->OnResultExit = [this](TListBoxManual*) { RecomputePlaces(); };
    row->OnNext = [this](TListBoxManual* r) { NextRow(r); };
    // A status alone ("DNF") waits for upload too, and Did Not Start takes the result and its place away.
    connect(row->Status(), &QComboBox::activated, this, &TRaceManual::RecomputePlaces);
    // Inserted in front of the closing stretch: with two rows the layout holds three items, and
    // the new row goes in at position 2.
    listLayout->insertWidget(listLayout->count() - 1, row);
    row->show();
    rows << row;
    blankRow = row;
}

// Hands out pointers to the states inside the rows, in list order, so ManualScreen works on live
// data and not on copies. They are valid until ClearRows, so callers ask for them anew each time.
std::vector<ManualRowState*> TRaceManual::RowStates() const
{
    std::vector<ManualRowState*> states;
    states.reserve(rows.size());
    for (TListBoxManual* row : rows)
        states.push_back(&row->State());
    return states;
}

void TRaceManual::RowFilled(TListBoxManual* row)
{
    // Only the blank row makes the list grow. AppendBlankRow moves blankRow on to the new row, so
    // changing the same member again adds nothing.
    if (row == blankRow && ManualScreen::NamesSomebody(row->State())) {
        AppendBlankRow();
        RecomputePlaces();
    }
    // The list may just have grown under the focused row. With one row Down is hidden; after a
    // second is added, index 0 is below 1 and Down appears.
    if (focusedRow) {
        const int index = static_cast<int>(rows.indexOf(focusedRow));
        keyPad[KeyUp]->setVisible(index > 0);
        keyPad[KeyDown]->setVisible(index < rows.size() - 1);
    }
    UpdateUploadIcon();
}

// A changed result or status can also change what waits for upload, so the icon is refreshed
// together with the places.
void TRaceManual::RecomputePlaces()
{
    ManualScreen::RecomputePlaces(RowStates());
    UpdateUploadIcon();
}

void TRaceManual::UpdateUploadIcon()
{
    buttonUpload->setVisible(ManualScreen::UploadIconVisible(RowStates()));
}

// Asks for the button's own hidden flag and not isVisible, which would be false whenever the form
// itself is not on screen.
bool TRaceManual::UploadIconShown() const
{
    return !buttonUpload->isHidden();
}

// Remembers row, edit and field for the key bar, whose buttons act on the last edit entered. The
// visible keys depend on the position in the list and the row's number of results.
void TRaceManual::EditFocused(TListBoxManual* row, QWidget* edit, int field)
{
    focusedRow = row;
    focusedEdit = edit;
    focusedField = field;
    ApplyKeys(ManualScreen::VisibleKeys(
        field, static_cast<int>(rows.indexOf(row)), static_cast<int>(rows.size()), row->ResultCount()));
    AvoidKeyboard();
}

void TRaceManual::ApplyKeys(const ManualScreen::Keys& keys)
{
    keyPad[KeyLeft]->setVisible(keys.left);
    keyPad[KeyRight]->setVisible(keys.right);
    keyPad[KeyUp]->setVisible(keys.up);
    keyPad[KeyDown]->setVisible(keys.down);
    keyPad[KeySwitch]->setVisible(keys.switchKeyboard);
}

// Result fields count from 1 while EditResult counts from 0, so field 1 is EditResult(0). A field
// beyond the row's result count is ignored.
void TRaceManual::FocusEdit(TListBoxManual* row, int field)
{
    if (field == ManualRowState::MemberField)
        row->EditID()->setFocus(Qt::OtherFocusReason);
    else if (field <= row->ResultCount())
        row->EditResult(field - 1)->setFocus(Qt::OtherFocusReason);
}

void TRaceManual::ButtonKeyPadLeftClick()
{
    // Field 1 is the first result, and Left from there goes to the member edit. From the member
    // edit there is nothing further left.
    if (!focusedRow || focusedField < 1 || focusedField > 3)
        return;
    // Ending the edit does not reset focusedRow or focusedField, so the target can still be worked
    // out from them afterwards.
    FinishFocusedEdit();
    FocusEdit(focusedRow, focusedField - 1);
}

void TRaceManual::ButtonKeyPadRightClick()
{
    // Moves at most to field 3 and never past the row's last result: in a row with two results,
    // field 2 is where Right stops.
    if (!focusedRow || focusedField > 2 || focusedField >= focusedRow->ResultCount())
        return;
    FinishFocusedEdit();
    FocusEdit(focusedRow, focusedField + 1);
}

void TRaceManual::ButtonKeyPadUpClick()
{
    if (!focusedRow)
        return;
    // Looked up before the edit is ended. Ending it may add a blank row, but that goes to the end
    // and leaves this index valid.
    const auto index = rows.indexOf(focusedRow);
    FinishFocusedEdit();
    // From the first row there is no row to go to: the edit stays ended and the key bar has no row
    // to act on.
    FocusRow(index > 0 ? rows[index - 1] : nullptr);
}

void TRaceManual::ButtonKeyPadDownClick()
{
    if (focusedRow)
        NextRow(focusedRow);
}

// Shared by the Down key and the rows' own OnNext. A row that is last, or not in the list, has no
// successor, and the focused row is then forgotten.
void TRaceManual::NextRow(TListBoxManual* row)
{
    const auto index = rows.indexOf(row);
    if (index >= 0 && index + 1 < rows.size()) {
        FinishFocusedEdit();
        FocusRow(rows[index + 1]);
    } else {
        FocusRow(nullptr);
    }
}

// With null it forgets the row, after which the four arrow keys do nothing until an edit is
// entered again.
void TRaceManual::FocusRow(TListBoxManual* row)
{
    focusedRow = row;
    if (!row)
        return;
    const int field = ManualScreen::FocusField(row->State());
    focusedField = field;
    FocusEdit(row, field);
}

void TRaceManual::FinishFocusedEdit()
{
    // The keys and buttons take no focus: clearing it runs the edit's exit (stored values, places) now.
    QWidget* focus = QApplication::focusWidget();
    // A focused widget outside this form is left alone.
    if (focus && isAncestorOf(focus))
        focus->clearFocus();
}

// Writes the rows to the result files for the working day. A failure is shown at once, but rows
// that no file can take are just kept in notSaved, which each save replaces; the caller decides
// whether to report them.
void TRaceManual::SaveResults()
{
    if (!event)
        return;
    const ManualScreen::SaveOutcome outcome = ManualScreen::SaveResults(
        RowStates(), event->shortName, heatText, QXData ? QXData->currentSettings.current_date : QDateTime());
    notSaved = outcome.notSaved;
    if (!outcome.saved && QXFile)
        Prompts::ShowMessage(QStringLiteral("The results could not be saved.\n") + outcome.error);
}

// A function set in reauthenticate takes the place of the web client. With neither, the answer is
// false and the upload does not start.
bool TRaceManual::Reauthenticate()
{
    if (reauthenticate)
        return reauthenticate();
    return QXWeb && QXWeb->Reauthenticate();
}

// Sends the records through uploadResults if it is set, else through the web client, and returns
// whether that succeeded. ButtonUploadClick saves only on true.
bool TRaceManual::PostUpload(const RecordList<t_record_upload_data>& records)
{
    if (uploadResults)
        return uploadResults(records);
    if (!QXWeb)
        return false;
    FittedProgress progress(labelProgress, nullptr);
    QXWeb->progress = &progress;
    const bool uploaded = QXWeb->UploadResults(
        records, false, uploadByBack ? UploadStart::ByProgram : UploadStart::ByOfficial);
    // The progress object lives on this stack frame, so the client must let go of it before the
    // method returns.
    QXWeb->progress = nullptr;
    return uploaded;
}

// Signs in, builds the records, sends them, and writes the result files only if sending succeeded.
// It runs to the end before returning, which ButtonBackClick relies on, and shows the status of
// the records afterwards.
void TRaceManual::ButtonUploadClick()
{
    if (uploading || (QXWeb && QXWeb->IsBusy()))
        return;
    FinishFocusedEdit();
    // While this is set, a second upload, Back and closing the form are all refused.
    uploading = true;
    labelProgress->setText(QStringLiteral("Uploading result data..."));
    ShowProgress();
    // Emptied first, so that a rejected sign-in does not bring up the records of an earlier
    // upload.
    uploadRecords = {};
    // A rejected silent sign-in uploads and saves nothing and shows no status.
    if (Reauthenticate()) {
        const QDateTime day = QXData ? QXData->currentSettings.current_date : QDateTime();
        const ManualScreen::UploadSources sources
            = uploadSources ? uploadSources() : ManualScreen::UploadSources::Default(day);
        FittedProgress progress(labelProgress, nullptr);
        if (QXWeb)
            QXWeb->progress = &progress;
        uploadRecords = ManualScreen::BuildUploadRecords(RowStates(), day, sources);
        if (QXWeb)
            QXWeb->progress = nullptr;
        // Building the records may have put its own progress text on the label.
        labelProgress->setText(QStringLiteral("Uploading result data..."));
        if (PostUpload(uploadRecords))
            SaveResults();
    }
    // Done whether or not the upload succeeded.
    for (TListBoxManual* row : rows) {
        row->StoreEditedResults();
        row->update();
    }
    uploading = false;
    UpdateUploadIcon();
    HideProgress();
    ShowUploadStatus(uploadRecords);
}

void TRaceManual::ShowProgress()
{
    layoutProgress->setGeometry(rect());
    aniIndicator->SetSpinning(true);
    // No fade-in: a duration of 0 has the layer there at once, as the work that follows would hold
    // up an animation.
    Animate::Fade(layoutProgress, true, 0);
    // The layer is painted before the upload blocks the screen.
    layoutProgress->repaint();
}

void TRaceManual::HideProgress()
{
    // The spinner is stopped by the callback given to the fade, so it can keep turning while the
    // layer disappears.
    Animate::Fade(layoutProgress, false, ProgressFadeMs, [this] { aniIndicator->SetSpinning(false); });
}

bool TRaceManual::ProgressShown() const
{
    return Animate::FadeShown(layoutProgress);
}

bool TRaceManual::ProgressSpinning() const
{
    return aniIndicator->IsSpinning();
}

// When the panel's Fill returns false for the records, the layer is not opened.
void TRaceManual::ShowUploadStatus(const RecordList<t_record_upload_data>& records)
{
    if (!uploadStatusPanel->Fill(records))
        return;
    layoutUploadStatus->setGeometry(rect());
    layoutUploadStatus->show();
    layoutUploadStatus->raise();
    FadeUploadStatus(true);
}

void TRaceManual::LayoutSubUploadStatusCloseClick()
{
    FadeUploadStatus(false);
}

// Starts from the current opacity, so closing the layer halfway through its fade-in turns it back
// from there without a jump.
void TRaceManual::FadeUploadStatus(bool in)
{
    auto* effect = static_cast<QGraphicsOpacityEffect*>(layoutUploadStatus->graphicsEffect());
    Animate::Stop(uploadStatusFade);
    uploadStatusFade = Animate::Tween(
        this, effect->opacity(), in ? 1.0 : 0.0, 200, QEasingCurve::Linear,
        [effect](qreal value) { effect->setOpacity(value); },
        [this, effect] {
            // Tells the end of a fade-out from that of a fade-in: at 0 the layer is hidden, at 1
            // it stays. A transparent layer left in place would still catch the clicks meant for
            // the page.
            if (effect->opacity() < 0.2)
                layoutUploadStatus->hide();
        });
}

// Stays true during the fade-out, since the layer is hidden only at its end.
bool TRaceManual::UploadStatusShown() const
{
    return !layoutUploadStatus->isHidden();
}

// Ends the edit, uploads first if automatic upload is on and something is waiting, then saves,
// reports, hands the summary to the events screen and closes.
void TRaceManual::ButtonBackClick()
{
    if (uploading)
        return;
    FinishFocusedEdit();
    if (QXData && QXData->currentSettings.autoUpload && UploadIconShown()) {
        // Makes PostUpload mark the upload as started by the program and not by the official. It
        // is set just for the length of this call.
        uploadByBack = true;
        ButtonUploadClick();
        uploadByBack = false;
    }
    const auto summary = ManualScreen::Summary(RowStates());
    // Saves even after an upload that has saved already, because the upload may have been refused,
    // have failed or not been needed.
    SaveResults();
    ReportNotSaved();
    // Tells closeEvent to skip its own save and report, and not to close the application.
    closingForBack = true;
    if (showManualSummary && event)
        showManualSummary(event->shortName, heatText, summary);
    close();
}

// Lists what the latest SaveResults left in notSaved, so it belongs after that call.
void TRaceManual::ReportNotSaved()
{
    if (!notSaved.isEmpty())
        Prompts::ShowMessage(
            QStringLiteral("These results were not saved on this device (no age group or gender):\n")
            + notSaved.join(QLatin1Char('\n')));
}

void TRaceManual::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    closingForBack = false;
    // Listening starts with each showing and ends in closeEvent, so a closed form does not react
    // to the keyboard.
    VirtualKeyboard::Listen(
        { [this](const QRect& bounds) { KeyboardShown(bounds); }, [this] { KeyboardHidden(); } });
    PlaceKeyBar();
}

void TRaceManual::closeEvent(QCloseEvent* e)
{
    // The upload still works with the rows and the progress label, so the form has to stay.
    if (uploading) {
        e->ignore();
        return;
    }
    // Runs the exit of the edit still in use, so that the save below includes its value.
    FinishFocusedEdit();
    if (Statistics)
        Statistics->Log(QStringLiteral("Finished edit"));
    // Back has saved already and reported what could not be saved.
    if (!closingForBack) {
        SaveResults();
        ReportNotSaved();
        // The application is closed with this form only if the events screen is reported as not
        // visible, leaving nothing to return to. If either function is unset, just the form
        // closes.
        if (eventsScreenVisible && !eventsScreenVisible() && closeApplication)
            closeApplication();
    }
    closingForBack = false;
    VirtualKeyboard::StopListening();
    // An upload started by Back may have opened this layer; hidden here, it does not greet the
    // next heat.
    layoutUploadStatus->hide();
    QWidget::closeEvent(e);
}

// The background and the two covering layers are in no layout and must follow the form's size
// here. AvoidKeyboard then moves the key bar to the new lower edge.
void TRaceManual::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    imageBG->setGeometry(rect());
    layoutProgress->setGeometry(rect());
    layoutUploadStatus->setGeometry(rect());
    AvoidKeyboard();
}

void TRaceManual::KeyboardShown(const QRect& screenBounds)
{
    keyboardVisible = true;
    // The bounds arrive in screen coordinates and are kept in the form's, where the bar and the
    // scroll distance are worked out.
    keyboardBounds = QRect(mapFromGlobal(screenBounds.topLeft()), mapFromGlobal(screenBounds.bottomRight()))
                         .normalized();
    AvoidKeyboard();
}

void TRaceManual::KeyboardHidden()
{
    keyboardVisible = false;
    keyboardBounds = QRect();
    // Cleared here because the next line already takes the shift back; AvoidKeyboard would
    // otherwise do it a second time.
    pageShifted = false;
    RestoreKeyboardScroll();
    AvoidKeyboard();
}

void TRaceManual::PlaceKeyBar()
{
    // In a form 640 high with a keyboard of 240, the top is 640 - 240 - 54 = 346, so the bar ends
    // right where the keyboard begins at 400.
    layoutKeyPad->setGeometry(0, height() - qRound(keyBarBottom) - KeyBarHeight, width(), KeyBarHeight);
    // Waiting wholly below the form, the bar is out of sight and out of reach.
    layoutKeyPad->setVisible(qRound(keyBarBottom) > -KeyBarHeight);
    layoutKeyPad->raise();
}

// The bar waits below the form and rides on the keyboard while one is shown; a keyboard that comes or
// goes while the bar moves turns it from where it is.
void TRaceManual::MoveKeyBar(qreal bottom)
{
    Animate::Stop(keyBarMove);
    // Placed at once as well, because after a resize the form's height and width have changed even
    // if the bar has no way to travel.
    PlaceKeyBar();
    keyBarMove
        = Animate::Tween(this, keyBarBottom, bottom, KeyBarMoveMs, QEasingCurve::Linear, [this](qreal value) {
              keyBarBottom = value;
              PlaceKeyBar();
          });
}

// Called when the focus, the keyboard or the form's size changes. It scrolls the page if the
// focused edit would be covered, sends the bar to its place, and otherwise just brings the field
// into view.
void TRaceManual::AvoidKeyboard()
{
    // Kept from the previous call, to tell below whether there is a shift to take back.
    const bool wasShifted = pageShifted;
    pageShifted = false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && layoutPageOffset->isAncestorOf(focus)) {
        // Measured in the page and not on the screen, so the current scroll position does not
        // affect it.
        const int bottom = focus->mapTo(layoutPageOffset, QPoint(0, focus->height())).y();
        const int scroll
            = ManualScreen::KeyboardScroll(keyboardVisible, KeyBarHeight, bottom, keyboardBounds.top());
        if (scroll > 0) {
            pageShifted = true;
            // The page grows so that it can scroll that far.
            layoutPageOffset->setMinimumHeight(2 * height() - keyboardBounds.top());
            mainScrollBox->widget()->adjustSize();
            // The scroll bar cuts a value off at its maximum, which may not have caught up with
            // the taller page yet, so the maximum is raised first.
            mainScrollBox->verticalScrollBar()->setMaximum(
                std::max(mainScrollBox->verticalScrollBar()->maximum(), scroll));
            mainScrollBox->verticalScrollBar()->setValue(scroll);
        }
    }
    MoveKeyBar(keyboardVisible ? keyboardBounds.height() : -KeyBarHeight);
    if (!pageShifted) {
        // Only a shift made for the keyboard is taken back: a list longer than the screen keeps its place.
        if (wasShifted)
            RestoreKeyboardScroll();
        // Once the page has laid out a row just added; the whole field, not only its caret.
        if (focus && layoutPageOffset->isAncestorOf(focus))
            QTimer::singleShot(0, focus, [this, focus] {
                // The focus may have moved on before the timer fires. The edit is also the timer's
                // context, so nothing runs if its row has been deleted.
                if (!focus->hasFocus())
                    return;
                // Half the field's size plus the margin around its centre covers the whole field:
                // one 40 high asks for 30 above and 30 below.
                const QPoint centre = focus->mapTo(layoutPageOffset, focus->rect().center());
                mainScrollBox->ensureVisible(centre.x(), centre.y(), focus->width() / 2 + FocusMargin,
                    focus->height() / 2 + FocusMargin);
            });
    }
}

// Goes back to the top of the page and drops the extra height that AvoidKeyboard gave it.
void TRaceManual::RestoreKeyboardScroll()
{
    mainScrollBox->verticalScrollBar()->setValue(0);
    layoutPageOffset->setMinimumHeight(0);
}

int TRaceManual::PageScroll() const
{
    return mainScrollBox->verticalScrollBar()->value();
}
