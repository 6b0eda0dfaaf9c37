// The results screen's nominations: taking rows out by swipe, by a card's own button and by the keypad's
// Denominate key, putting Denominated lines back under the tap lock, nominate all, and copying the screen's
// choice into the day's nomination files.
#include "model/DataForm.h"
#include "platform/Prompts.h"
#include "results/BuildingPass.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/Nominations.h"
#include "results/RaceForm.h"
#include "results/ToolIcons.h"
#include "storage/FileForm.h"
#include "widgets/Animate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>

namespace {
// Compared with the tab control's current index to decide which way nominate all runs.
constexpr int TabDenominated = 1;
constexpr int LineHeight = 50;
constexpr int ShrinkDuration = 200;
const QColor DarkBlue(0x15, 0x63, 0x9C);

// Painting and hit testing both take the button's place from here, so the area that reacts to a
// tap is the one that is drawn. A 50 pixel line gives a button 36 high, set 7 below the line's
// top; a line shrunk to 20 gives one 20 high with no offset.
QRect ButtonRectIn(const QRect& line)
{
    const int h = std::min(36, line.height());
    return { line.right() - 54, line.top() + (line.height() - h) / 2, 50, h };
}

// A Denominated line: the portrait and name, and its "<" button at the right.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QRect button = ButtonRectIn(option.rect);
        // While a line shrinks away its button gets too thin to draw. Leaving before save() keeps
        // the painter's save and restore calls paired.
        if (button.height() < 4)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(DarkBlue, 1.5));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(QRectF(button).adjusted(1, 1, -1, -1), 5, 5);
        QFont font = option.font;
        // The text shrinks with the button but stays between 6 and 20 pixels: a height of 36 gives
        // 28, cut to 20, and a height of 10 gives 2, raised to 6. The lower bound also keeps the
        // size positive, as setPixelSize requires.
        font.setPixelSize(std::max(6, std::min(20, button.height() - 8)));
        font.setBold(true);
        painter->setFont(font);
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("<"));
        painter->restore();
    }
};

QPushButton* ToolButton(QWidget* toolbar, const QString& name, const QImage& icon, const QString& tip)
{
    auto* button = new QPushButton(toolbar);
    button->setObjectName(name);
    // Without focus, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setIcon(QIcon(QPixmap::fromImage(icon)));
    button->setIconSize(QSize(32, 32));
    button->setFixedHeight(44);
    button->setToolTip(tip);
    // The toolbar must already have its layout when this is called.
    toolbar->layout()->addWidget(button);
    return button;
}

// Finds a line by the row key held in its user data, or gives null when no line has it. Callers
// that run later hold the key and not the item, which may have been deleted by then.
QListWidgetItem* LineOf(QListWidget* list, const QString& key)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == key)
            return list->item(i);
    return nullptr;
}
} // namespace

void TRace::BuildNominationControls(QWidget* toolbar)
{
    imageNominate = ToolButton(toolbar, QStringLiteral("ImageNominate"), ToolIcons::Nominate(36, Qt::white),
        QStringLiteral("Copy nominations"));
    connect(imageNominate, &QPushButton::clicked, this, &TRace::ImageNominateClick);
    buttonNomAll = ToolButton(toolbar, QStringLiteral("trashtoolbutton"), ToolIcons::Trash(36, Qt::white),
        QStringLiteral("Nominate all"));
    connect(buttonNomAll, &QPushButton::clicked, this, &TRace::ButtonNomAllClick);

    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    listViewDenominated->setItemDelegate(new LineDelegate(listViewDenominated));
    // An item view receives its mouse events on the viewport, which is why the filter sits there
    // and DenominatedTap compares against it.
    listViewDenominated->viewport()->installEventFilter(this);
}

QRect TRace::LineButtonRect(QListWidgetItem* item) const
{
    return ButtonRectIn(listViewDenominated->visualItemRect(item));
}

// Turns a mouse release on a line into a click on its button or on the rest of it. True means a
// line was hit, whichever part; a release on empty space gives false.
bool TRace::DenominatedTap(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !listViewDenominated
        || watched != listViewDenominated->viewport())
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    QListWidgetItem* item = listViewDenominated->itemAt(at);
    if (!item)
        return false;
    ListViewDenominatedItemClickEx(
        item, LineButtonRect(item).contains(at) ? LinePart::Button : LinePart::Other);
    return true;
}

void TRace::SwipeRightExecute(TListBoxResults* row)
{
    // A placed row stays: the swipe is too easily made by accident on a row that counts.
    if (!row || !nominatedRows.contains(row) || row->Place() != 0 || !row->SwipeRightCallBack)
        return;
    row->SwipeRight(row->SwipeRightCallBack);
}

void TRace::DenominateAfterSwipe(TListBoxResults* row)
{
    DenominateRow(row, false);
}

void TRace::DenominateAndNext(TListBoxResults* row)
{
    DenominateRow(row, true);
}

// Unlike SwipeRightExecute this does not look at the row's place, so a placed row can be taken out
// with the key. It passes its own callback, which moves the keypad on once the row is out.
void TRace::ButtonDenominateClick()
{
    if (!keypadOpen || !editRow || !nominatedRows.contains(editRow))
        return;
    editRow->SwipeRight([this](TListBoxResults* row) { DenominateAndNext(row); });
}

// Moves a row from the nominated to the denominated rows and refreshes what depends on them. A row
// that is no longer nominated is ignored, so a second call for the same row does nothing.
void TRace::DenominateRow(TListBoxResults* row, bool moveOn)
{
    if (!row || !nominatedRows.contains(row))
        return;
    // The keypad goes on from where the row stood, which it no longer holds once out of the list.
    const int stoodAt = nominatedList ? nominatedList->IndexOf(row) : -1;
    row->ResetSwipe();
    nominatedRows.removeAll(row);
    if (!denominatedRows.contains(row))
        denominatedRows << row;
    row->AttachToList(nullptr);
    row->SetParked(false);
    // The row's place and countback adjustment are cleared before the places of the remaining rows
    // are recomputed.
    row->State().countbackAdjust = 0;
    row->SetPlace(0);
    UpdateTabCounts();
    SyncDenominatedView();
    UpdateUploadIcon();
    RecomputePlaces();
    RepaintRows();
    if (!moveOn || !keypadOpen)
        return;
    UpdateTabCounts();
    SyncDenominatedView();
    // Without a known position there is nothing to walk on from, so the keypad closes.
    if (stoodAt < 0)
        CloseKeypad();
    else
        Walk(1, stoodAt);
}

void TRace::ListViewDenominatedItemClickEx(QListWidgetItem* item, LinePart part)
{
    // The lock is taken before the tapped part is looked at, and a tap that cannot take it is
    // dropped. For a button tap, NominateItem releases it once the line is gone.
    if (!item || !listViewLock.Take())
        return;
    if (part != LinePart::Button)
        return;
    NominateFromList(item, true);
    UpdateTabCounts();
    UpdateUploadIcon();
}

void TRace::NominateFromList(QListWidgetItem* item, bool animate)
{
    NominateItem(item, animate, true);
}

// The row changes lists at once, while removing the line, saving and placing wait for the finish
// step. With animation that step runs when the line has shrunk; without it, before this method
// returns.
void TRace::NominateItem(QListWidgetItem* item, bool animate, bool placeAtOnce)
{
    if (!item)
        return;
    const QString key = item->data(Qt::UserRole).toString();
    TListBoxResults* row = nullptr;
    for (TListBoxResults* card : denominatedRows)
        if (RowKey(card) == key) {
            row = card;
            break;
        }
    // The line is found again by its key at the end: a rebuild of the list meanwhile replaces the item.
    const auto finish = [this, key, found = row != nullptr, placeAtOnce] {
        // Deleting the item also takes it out of the list widget, and deleting null is harmless if
        // the line has already gone. Both this and the release come before the check on found, so
        // a line with no matching row still disappears and unlocks the list.
        delete LineOf(listViewDenominated, key);
        listViewLock.Release();
        if (!found)
            return;
        SaveResults();
        // A line put back with a valid mark is placed at once, so that it is never saved or sent unplaced.
        if (placeAtOnce)
            RecomputePlaces();
        RepaintRows();
    };
    if (!row) {
        finish();
        return;
    }
    denominatedRows.removeAll(row);
    nominatedRows << row;
    row->State().result->nominated = true;
    row->SetCanEdit(true);
    row->AttachToList(nominatedList);
    if (!animate) {
        finish();
        return;
    }
    // An item with no size hint of its own reports a height of -1, so the shrinking then starts
    // from LineHeight.
    Animate::Tween(
        listViewDenominated, item->sizeHint().height() > 0 ? item->sizeHint().height() : LineHeight, 0,
        ShrinkDuration, QEasingCurve::Linear,
        [this, key](qreal height) {
            // The line is looked up on each step because the item may have been replaced since the
            // animation began.
            if (QListWidgetItem* line = LineOf(listViewDenominated, key))
                line->setSizeHint(QSize(0, std::max(0, qRound(height))));
        },
        finish);
}

void TRace::TimerDisableDenominateLockTimer()
{
    listViewLock.Tick();
}

// This is also false during a step, since TimerNomAllTimer stops the timer while it works.
bool TRace::NominateAllRunning() const
{
    return timerNomAll->isActive();
}

// On the Denominated tab this puts every line back; on another tab it takes out the rows without a
// result. The timer handles one row per tick, so the screen can repaint in between.
void TRace::ButtonNomAllClick()
{
    if (Busy() || keypadOpen || timerNomAll->isActive() || !nominatedList)
        return;
    nomAllNominates = tabControl->currentIndex() == TabDenominated;
    const int nominated = static_cast<int>(nominatedRows.size());
    // Taking rows out counts down: the bar starts at 0 so that it moves both ways.
    progressBar->setRange(
        nomAllNominates ? nominated : 0, nominated + static_cast<int>(denominatedRows.size()));
    progressBar->setValue(nominated);
    ShowProgress(QString());
    savedTabIndex = BuildingPass::Begin(
        { tabControl, nominatedList, layoutMain, layoutSubProgress, labelNominated, labelDenominated });
    timerNomAll->start();
}

void TRace::TimerNomAllTimer()
{
    // The timer is started again only by a step that moved a row, so finding it inactive at the
    // end means the work is done.
    timerNomAll->stop();
    if (nomAllNominates) {
        if (listViewDenominated->count() > 0) {
            NominateItem(listViewDenominated->item(0), false, false);
            UpdateTabCounts();
            timerNomAll->start();
        }
    } else {
        // Built anew on each step in the order of nominatedRows, so that the index found below
        // picks the right row even after the previous one was removed.
        std::vector<float> bests;
        for (TListBoxResults* row : nominatedRows)
            bests.push_back(row->State().BestResultFloat());
        const int next = Nominations::NextWithoutResult(bests);
        if (next >= 0) {
            TListBoxResults* row = nominatedRows[next];
            row->SwipeRightFinish();
            DenominateRow(row, false);
            UpdateTabCounts();
            timerNomAll->start();
        }
    }
    progressBar->setValue(static_cast<int>(nominatedRows.size()));
    if (!timerNomAll->isActive())
        EndNominateAll();
}

void TRace::EndNominateAll()
{
    UpdateTabCounts();
    SyncDenominatedView();
    UpdateUploadIcon();
    RecomputePlaces();
    // Takes the same widgets as Begin, with the tab index that Begin returned.
    BuildingPass::End(
        { tabControl, nominatedList, layoutMain, layoutSubProgress, labelNominated, labelDenominated },
        savedTabIndex);
    SortNominatedList();
    HideProgress();
}

void TRace::ImageNominateClick()
{
    if (Busy() || timerNomAll->isActive())
        return;
    const PromptButton answer
        = Prompts::Ask(QStringLiteral("Set all other event nominations the same as this event?"),
            { PromptButton::OK, PromptButton::Cancel }, PromptButton::Cancel);
    SaveNominationsForAgeGroups(answer == PromptButton::OK);
}

// Collects the screen's rows by age group, nominated ones as true and denominated ones as false,
// and merges each group into its stored list.
void TRace::SaveNominationsForAgeGroups(bool confirmed)
{
    if (!confirmed)
        return;
    Nominations::Groups groups;
    for (TListBoxResults* row : nominatedRows)
        Nominations::AddNomination(groups, *row->State().member, true);
    for (TListBoxResults* row : denominatedRows)
        Nominations::AddNomination(groups, *row->State().member, false);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const auto saved = QXFile->LoadNominations(group.key());
        // A group with no stored list is merged into an empty one. The first failed save ends the
        // loop: groups already written stay written and later ones are not tried.
        if (!QXFile->SaveNominations(
                Nominations::Merge(saved ? *saved : TQXFile::NominationList(), group.value()), group.key())) {
            Prompts::ShowMessage(
                QStringLiteral("The nominations could not be saved.\n") + QXFile->LastError());
            return;
        }
    }
}
