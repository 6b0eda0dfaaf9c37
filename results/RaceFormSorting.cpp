// The results screen's order and search: the sort list and direction arrow (saved in the settings at once),
// the nominated cards kept in order, the Denominated list's re-sort, and the search field whose timer parks
// the nominated rows that do not match out of view.
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/Sorting.h"
#include "results/ToolIcons.h"
#include "storage/SaveReport.h"
#include "widgets/Animate.h"

#include "widgets/TouchButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>
#include <numeric>

namespace {
// These must match the order of the pages in tabControl, whose currentIndex is compared with them.
constexpr int TabNominated = 0;
constexpr int TabDenominated = 1;
constexpr int SearchHeight = 50;
const QColor DarkBlue(0x15, 0x63, 0x9C);

} // namespace

void TRace::BuildSortingControls(QWidget* toolbar)
{
    buttonSort = new QPushButton(toolbar);
    buttonSort->setObjectName(QStringLiteral("ButtonSort"));
    buttonSort->setFocusPolicy(Qt::NoFocus);
    buttonSort->setFlat(true);
    buttonSort->setStyleSheet(QStringLiteral("border: none;"));
    buttonSort->setIcon(QIcon(QPixmap::fromImage(ToolIcons::Sort(36, Qt::white))));
    buttonSort->setIconSize(QSize(32, 32));
    buttonSort->setFixedHeight(44);
    buttonSort->setToolTip(QStringLiteral("Sort"));
    toolbar->layout()->addWidget(buttonSort);
    connect(buttonSort, &QPushButton::clicked, this, &TRace::ButtonSortClick);
    // Kept out of the layouts and hidden: ButtonSortClick places it under the sort button and
    // opens its popup.
    comboBoxSort = new QComboBox(this);
    comboBoxSort->setObjectName(QStringLiteral("ComboBoxSort"));
    comboBoxSort->setFocusPolicy(Qt::NoFocus);
    UseFingerRows(comboBoxSort);
    comboBoxSort->hide();
    connect(comboBoxSort, &QComboBox::currentIndexChanged, this, &TRace::ComboBoxSortChange);

    searchArea = new QWidget(layoutMain);
    searchArea->setFixedHeight(SearchHeight);
    auto* row = new QHBoxLayout(searchArea);
    row->setContentsMargins(5, 3, 5, 3);
    row->setSpacing(5);
    buttonSearch = new QPushButton(searchArea);
    buttonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    buttonSearch->setFocusPolicy(Qt::NoFocus);
    buttonSearch->setFlat(true);
    buttonSearch->setIcon(QIcon(QPixmap::fromImage(ToolIcons::Search(32, DarkBlue))));
    buttonSearch->setIconSize(QSize(28, 28));
    buttonSearch->setFixedSize(44, 44);
    connect(buttonSearch, &QPushButton::clicked, this, &TRace::ButtonSearchClick);
    searchField = new QWidget(searchArea);
    // A maximum width of 0 together with being hidden is the closed state; the slides animate this
    // width and SearchOpen reads it.
    searchField->setMaximumWidth(0);
    auto* field = new QHBoxLayout(searchField);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(2);
    editSearch = new QLineEdit(searchField);
    editSearch->setObjectName(QStringLiteral("EditSearch"));
    editSearch->setPlaceholderText(QStringLiteral("Number or name"));
    editSearch->setStyleSheet(QStringLiteral("color: #15639C;"));
    connect(editSearch, &QLineEdit::textChanged, this, &TRace::EditSearchChangeTracking);
    buttonCancelSearch = new QPushButton(QStringLiteral("Clear"), searchField);
    buttonCancelSearch->setFocusPolicy(Qt::NoFocus);
    buttonCancelSearch->setFixedHeight(44);
    connect(buttonCancelSearch, &QPushButton::clicked, this, &TRace::ButtonCancelSearchClick);
    field->addWidget(editSearch, 1);
    field->addWidget(buttonCancelSearch);
    searchField->hide();
    imageSortOrder = new QPushButton(searchArea);
    imageSortOrder->setObjectName(QStringLiteral("ImageSortOrder"));
    imageSortOrder->setFocusPolicy(Qt::NoFocus);
    imageSortOrder->setFlat(true);
    imageSortOrder->setIconSize(QSize(28, 28));
    imageSortOrder->setFixedSize(44, 44);
    imageSortOrder->setToolTip(QStringLiteral("Sort direction"));
    connect(imageSortOrder, &QPushButton::clicked, this, &TRace::ImageSortOrderClick);
    row->addWidget(buttonSearch);
    row->addWidget(searchField, 1);
    // While the search field is hidden, this stretch takes the free width and holds the arrow at
    // the right edge.
    row->addStretch();
    row->addWidget(imageSortOrder);
    // The cast relies on layoutMain already having a QVBoxLayout; index 0 puts the search row
    // above what that layout holds.
    static_cast<QVBoxLayout*>(layoutMain->layout())->insertWidget(0, searchArea);
    // The arrow button has no icon until this call draws one for the saved direction.
    ShowSortArrow(false);
}

void TRace::UpdateSortKey()
{
    sortKey = Sorting::UpdateSortKey(QXData->currentSettings.sorting, sortKey);
}

int TRace::CompareRows(const TListBoxResults* a, const TListBoxResults* b) const
{
    return Sorting::CompareRows(a->State(), b->State(), sortKey, QXData->currentSettings.sortAscending);
}

// Sorts positions instead of cards, then reads the cards out in that order, leaving the input as
// it was. For cards A, B, C an order of 2, 0, 1 returns C, A, B.
std::vector<TListBoxResults*> TRace::SortedRows(
    const std::vector<TListBoxResults*>& rows, bool exchange) const
{
    // Each row's values are read once; the comparisons then only look at them.
    std::vector<Sorting::RowKey> keys;
    keys.reserve(rows.size());
    for (const TListBoxResults* row : rows)
        keys.push_back(Sorting::RowKey::Of(row->State()));
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = QXData->currentSettings.sortAscending;
    const std::function<int(const int&, const int&)> compare = [&](const int& a, const int& b) {
        return Sorting::CompareRows(
            keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], sortKey, ascending);
    };
    // Nominated cards are sorted by insertion and denominated ones by exchange. Rows that compare
    // equal can end up in a different order if the two are swapped.
    if (exchange)
        Sorting::ExchangeSort(order, compare);
    else
        Sorting::InsertionSort(order, compare);
    std::vector<TListBoxResults*> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.push_back(rows[static_cast<std::size_t>(i)]);
    return sorted;
}

void TRace::SortNominatedList()
{
    // The list is disabled while rows are built or moved in bulk; an open keypad keeps the rows in place.
    if (!nominatedList || !nominatedList->isEnabled() || keypadOpen)
        return;
    // Starts from the order now on screen, not from nominatedRows, so each sort works on the
    // result of the last one.
    std::vector<TListBoxResults*> cards;
    cards.reserve(static_cast<std::size_t>(nominatedList->Count()));
    for (int i = 0; i < nominatedList->Count(); ++i)
        cards.push_back(nominatedList->At(i));
    nominatedList->SetOrder(SortedRows(cards, false));
    RepaintRows();
}

void TRace::ButtonSortClick()
{
    const QPoint at = buttonSort->mapTo(this, QPoint(0, buttonSort->height()));
    // Keeps the 160 pixel box inside the screen: with a width of 400 and the button at 300, it
    // opens at 240. A screen narrower than 160 gets 0.
    comboBoxSort->setGeometry(std::max(0, std::min(at.x(), width() - 160)), at.y(), 160, 30);
    comboBoxSort->showPopup();
}

void TRace::ComboBoxSortChange(int index)
{
    // The box reports index -1 when it loses its current item, for example on being cleared.
    if (index < 0 || index >= comboBoxSort->count())
        return;
    // The setting holds the item's text, so changing a caption changes what is stored. It must be
    // set before UpdateSortKey reads it, and the key must be ready before either list is sorted.
    QXData->currentSettings.sorting = comboBoxSort->itemText(index);
    UpdateSortKey();
    SaveReport::SaveSettings();
    SortNominatedList();
    // SortNominatedList returns without repainting when the list is disabled or the keypad is
    // open, so the rows are repainted here too.
    RepaintRows();
    if (isVisible())
        ResortDenominated(true);
}

void TRace::ShowSortArrow(bool animate)
{
    // Descending turns the arrow by 180 degrees; without QXData it stays at 0.
    const qreal to = QXData && !QXData->currentSettings.sortAscending ? 180 : 0;
    Animate::Stop(sortArrowAnimation);
    const auto turn = [this](qreal angle) {
        sortArrowAngle = angle;
        // Each step rotates a freshly drawn arrow by the full angle, so rounding does not build up
        // over the turn.
        const QImage arrow = ToolIcons::Arrow(32, DarkBlue).transformed(QTransform().rotate(angle));
        imageSortOrder->setIcon(QIcon(QPixmap::fromImage(arrow)));
    };
    if (!animate) {
        turn(to);
        return;
    }
    // Starts from the angle last drawn: a click halfway, at 90, turns back from 90 to 0 without a
    // jump. The last call sets the exact end angle.
    sortArrowAnimation
        = Animate::Tween(this, sortArrowAngle, to, 200, QEasingCurve::Linear, turn, [turn, to] { turn(to); });
}

void TRace::ImageSortOrderClick()
{
    // Flipped first, because the arrow and both sorts below read the setting.
    QXData->currentSettings.sortAscending = !QXData->currentSettings.sortAscending;
    SaveReport::SaveSettings();
    ShowSortArrow(true);
    SortNominatedList();
    ResortDenominated(true);
    RepaintRows();
}

// Reorders denominatedRows itself, so later saves and placings also receive these rows in the new
// order. The search timer passes false to avoid a progress display at each change of the text.
void TRace::ResortDenominated(bool progress)
{
    const QString text = QStringLiteral("Resorting grid...");
    labelProgress->setText(text);
    if (progress)
        ShowProgress(text);
    const auto rows = SortedRows({ denominatedRows.cbegin(), denominatedRows.cend() }, true);
    denominatedRows = QList<TListBoxResults*>(rows.cbegin(), rows.cend());
    listViewDenominated->clear();
    SyncDenominatedView();
    if (progress)
        HideProgress();
}

bool TRace::SearchOpen() const
{
    // The field counts as open during the closing slide until its width falls below 1.
    return !searchField->isHidden() && searchField->maximumWidth() >= 1;
}

void TRace::ButtonSearchClick()
{
    searchField->show();
    if (tabControl->currentIndex() == TabNominated)
        ShowExpandBar(false, true);
    // A field that already has width is left alone, so a second click does not restart the slide
    // from 0.
    if (searchField->maximumWidth() >= 1)
        return;
    // What the two 44 pixel buttons and 20 pixels of gaps leave over: an area of 400 gives 292.
    const int to = std::max(0, searchArea->width() - buttonSearch->width() - imageSortOrder->width() - 20);
    Animate::Stop(searchAnimation);
    searchAnimation = Animate::Tween(
        this, 0, to, 200, QEasingCurve::InOutSine,
        [this](qreal w) { searchField->setMaximumWidth(std::max(0, qRound(w))); },
        [this, to] {
            searchField->setMaximumWidth(to);
            // With 10 pixels or less there is no room to type, so the field is hidden again
            // instead of taking the focus.
            if (to > 10)
                editSearch->setFocus();
            else
                searchField->hide();
        });
}

void TRace::ButtonCancelSearchClick()
{
    // Clearing empties searchText through the change signal; parked rows return when the timer
    // next applies the search, not here.
    editSearch->clear();
    if (tabControl->currentIndex() == TabNominated)
        ShowExpandBar(true);
    Animate::Stop(searchAnimation);
    searchAnimation = Animate::Tween(
        this, searchField->maximumWidth(), 0, 200, QEasingCurve::InOutSine,
        [this](qreal w) { searchField->setMaximumWidth(std::max(0, qRound(w))); },
        [this] {
            searchField->setMaximumWidth(0);
            searchField->hide();
        });
}

void TRace::EditSearchChangeTracking(const QString& text)
{
    // Only noted here. The timer does the filtering, so several quick keystrokes can share one
    // pass.
    searchText = text;
}

void TRace::ApplySearchToNominated()
{
    if (!nominatedList)
        return;
    // Parked cards stay in the list, which lets a later pass reach them and bring them back.
    for (int i = 0; i < nominatedList->Count(); ++i) {
        TListBoxResults* card = nominatedList->At(i);
        const CardState& s = card->State();
        // Also protects the member dereference below; skipped cards keep their parked state.
        if (!s.member || !s.result->nominated)
            continue;
        const bool matches = Sorting::MatchesSearch(*s.member, searchText);
        // Equal means the state is out of date: parked though it matches, or in view though it
        // does not. Other cards are left untouched.
        if (card->Parked() == matches)
            card->SetParked(!matches);
    }
    // Back to the top, since the rows left in view may no longer reach the old scroll position.
    nominatedScroll->verticalScrollBar()->setValue(0);
    RepaintRows();
}

void TRace::TimerSearchTimer()
{
    // Stopped during the pass and started afterwards, so the next interval counts from the end of
    // the work.
    timerSearch->stop();
    // A tick with unchanged text does no filtering or sorting.
    if (searchText != appliedSearchText) {
        if (tabControl->currentIndex() == TabNominated)
            ApplySearchToNominated();
        else if (tabControl->currentIndex() == TabDenominated)
            ResortDenominated(false);
        appliedSearchText = searchText;
    }
    timerSearch->start();
}
