// The results screen's high-jump heights: the bar of heights, the height selector, and the current height
// of every row.
#include "results/CardList.h"
#include "results/HeightSelector.h"
#include "results/Heights.h"
#include "results/HeightsBar.h"
#include "results/ListBoxHeights.h"
#include "results/RaceForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

namespace {
// Heights are kept to the centimetre, as the rows store them.
double Centimetres(double height)
{
    // The number goes through its text form and back, so the value set on a bar item equals what
    // parsing that text gives.
    return Heights::HeightText(height).toDouble();
}
} // namespace

void TRace::ConnectHeightControls()
{
    // The edit toggle is connected by toggled, not clicked, so a change made in code, as in
    // ResetHeights, reaches the items too.
    connect(heightsBar->AddButton(), &QPushButton::clicked, this, &TRace::ButtonAddHeightClick);
    connect(heightsBar->EditToggle(), &QPushButton::toggled, this, &TRace::ButtonEditHeightClick);
}

void TRace::LayoutHeights()
{
    heightsBar->LayoutForFormHeight(height());
    heightSelector->setGeometry(rect());
}

// Leaves the bar empty and out of edit mode. The toggle is released before the list is cleared,
// while the items its signal walks through are still there.
void TRace::ResetHeights()
{
    heightSelector->hide();
    heightsBar->Collapse();
    heightsBar->EditToggle()->setChecked(false);
    heightsBar->List()->Clear();
    // With no edited item, an EditHeight that still arrives returns at once.
    editedHeightItem = nullptr;
}

// Fills the bar only in attempt mode and when the heights are consistent; otherwise it stays as it
// was. Entries reading "0.00" hold no height and get no item.
void TRace::FillHeightsBar()
{
    if (!hjAttemptMode || !heightsConsistent)
        return;
    labelProgress->setText(QStringLiteral("Updating High Jump Heights..."));
    for (const QString& text : std::as_const(hjHeights))
        if (text != QLatin1String("0.00"))
            AddHeightItem(text);
    HeightList* list = heightsBar->List();
    if (list->Count() == 0) {
        // The first height must be confirmed: there is nothing to enter attempts at without one.
        heightSelector->HideCancel();
        ButtonAddHeightClick();
    }
    // This marks the bar alone and does not go through SetCurrentHeight, so filling the bar writes
    // no height to the rows. An empty bar gets -1, which highlights nothing.
    list->SetItemIndex(list->Count() > 0 ? 0 : -1);
    HighlightSelectedHeight();
}

double TRace::MaxHeightForScale() const
{
    return Heights::MaxHeightForScale(currentCRs);
}

TListBoxHeights* TRace::NewHeightItem(TListBoxHeights* item)
{
    // The limit is computed when the item asks for it, so it follows the currentCRs of that
    // moment.
    item->GetMaxHeight = [this] { return static_cast<float>(MaxHeightForScale()); };
    item->OnEditHeightClick = [this](TListBoxHeights* sender, float min, float max, float current) {
        EditHeightListItemClick(sender, min, max, current);
    };
    item->OnSelect = [this](TListBoxHeights* sender) { ListBoxHeightsItemClick(sender); };
    // An item made while the edit toggle is down joins the others in edit mode; the toggle's
    // signal fires only on a change and would miss it.
    item->SetEditing(heightsBar->EditToggle()->isChecked());
    return item;
}

// Puts a height the rows already have on the bar. Unlike AddHeight, it leaves the rows and the
// places alone.
void TRace::AddHeightItem(const QString& heightText)
{
    NewHeightItem(new TListBoxHeights(heightsBar->List(), heightText));
    HighlightSelectedHeight();
}

void TRace::ButtonAddHeightClick()
{
    HeightList* list = heightsBar->List();
    std::vector<double> heights;
    for (int i = 0; i < list->Count(); ++i)
        heights.push_back(list->At(i)->hjHeight());
    // The limits come from the heights now on the bar and the scale's maximum. With two items on
    // the bar, the question names attempt #3 and the new item gets index 2.
    const Heights::Limits limits = Heights::AddLimits(heights, MaxHeightForScale());
    heightSelector->ShowHeightSelectorFromMin(
        QStringLiteral("Enter new height for attempt #") + QString::number(list->Count() + 1), limits.min,
        limits.max, [this](double height) { AddHeight(height); });
}

void TRace::ButtonEditHeightClick(bool pressed)
{
    HeightList* list = heightsBar->List();
    for (int i = 0; i < list->Count(); ++i)
        list->At(i)->SetEditing(pressed);
}

void TRace::EditHeightListItemClick(TListBoxHeights* item, float min, float max, float current)
{
    // The selector's answer carries only a height, so the item is remembered here. The guarded
    // pointer turns null if the item is destroyed before the answer comes.
    editedHeightItem = item;
    heightSelector->ShowHeightSelector(
        QStringLiteral("Edit height for attempt #") + QString::number(heightsBar->List()->IndexOf(item) + 1),
        min, max, current, [this](double height) { EditHeight(height); });
}

void TRace::AddHeight(double height)
{
    HeightList* list = heightsBar->List();
    // SetCurrentHeight runs up to three times and steps the bar once per placed row. With 20 rows
    // the range is 0 to 60; a first height makes one pass and ends at 20.
    progressBar->setRange(0, 3 * (nominatedList ? nominatedList->Count() : 0));
    progressBar->setValue(0);
    layoutSubProgress->show();
    ShowProgress(QStringLiteral("Adding new height..."));
    nominatedList->hide();
    layoutMain->hide();

    TListBoxHeights* item = NewHeightItem(new TListBoxHeights(list, static_cast<float>(Centimetres(height))));
    const int index = list->IndexOf(item);
    // The rows are changed first, then the bar's selection, and the highlight last because it
    // reads that selection.
    const auto makeCurrent = [this, list](int i) {
        SetCurrentHeight(i, list->At(i)->hjHeight());
        list->SetItemIndex(i);
        HighlightSelectedHeight();
    };
    makeCurrent(index);
    // Making the first height current once more: its pass trims the later heights nobody has jumped yet, and
    // the new height is then applied to every row again.
    if (list->Count() > 1) {
        // Lets the progress be painted between the passes. User input stays excluded, so no tap
        // can change a height halfway through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        makeCurrent(0);
        makeCurrent(index);
    }
    heightsBar->ScrollToItem(index);

    nominatedList->show();
    layoutMain->show();
    HideProgress();
    layoutSubProgress->hide();
}

void TRace::EditHeight(double height)
{
    if (!editedHeightItem)
        return;
    // The item takes the new height before SetCurrentHeight runs, which reads the bar for lower
    // heights and gets this one from the item.
    editedHeightItem->SetHjHeight(static_cast<float>(Centimetres(height)));
    ShowProgress(QStringLiteral("Setting height..."));
    HeightList* list = heightsBar->List();
    const int index = list->IndexOf(editedHeightItem);
    SetCurrentHeight(index, editedHeightItem->hjHeight());
    // The cards now show the edited height: so does the bar.
    list->SetItemIndex(index);
    HighlightSelectedHeight();
    HideProgress();
}

void TRace::ListBoxHeightsItemClick(TListBoxHeights* item)
{
    HeightList* list = heightsBar->List();
    const int index = list->IndexOf(item);
    if (index < 0)
        return;
    ShowProgress(QStringLiteral("Setting height..."));
    SetCurrentHeight(index, item->hjHeight());
    list->SetItemIndex(index);
    HighlightSelectedHeight();
    HideProgress();
}

// Gives every nominated and denominated row the height at this index and makes it the row's
// current one, then repaints, places and updates the upload icon once for all rows. A negative
// index, as for an item not on the bar, changes nothing.
void TRace::SetCurrentHeight(int index, double height)
{
    if (index < 0)
        return;
    HeightList* list = heightsBar->List();
    const auto apply = [&](CardState& row) {
        const float before = row.result->BestResultFloat();
        // A row whose later heights were trimmed gets the bar's heights below this one back, so that its
        // heights stay those of the bar and no height is stored without its text.
        for (int i = row.HJCount(); i < index; ++i)
            if (const TListBoxHeights* item = list->At(i))
                row.SetHJHeightValue(i, item->hjHeight());
        // For a row holding one height and index 3, the loop above has filled 1 and 2 from the
        // bar, so this write leaves no gap.
        row.SetHJHeightValue(index, static_cast<float>(height));
        row.SetHJIndex(index);
        if (std::abs(row.result->BestResultFloat() - before) > 0.01f)
            row.result->uploaded = false;
    };
    for (CardState* row : PlacedRows()) {
        // Visibility changes in the nominated rows are not animated during the pass; the flag is
        // set again for later changes.
        row->animateVisibility = false;
        apply(*row);
        row->animateVisibility = true;
        progressBar->setValue(progressBar->value() + 1);
    }
    // With 15 denominated rows or fewer their changes stay animated; from 16 on they are applied
    // without animation.
    const bool many = denominatedRows.size() > 15;
    for (TListBoxResults* card : std::as_const(denominatedRows)) {
        CardState& row = card->State();
        if (many)
            row.animateVisibility = false;
        apply(row);
        row.animateVisibility = true;
    }
    RepaintRows();
    RecomputePlaces();
    UpdateUploadIcon();
}

// Counts attempts per bar height over the placed rows only; denominated rows do not count. The
// pointers collected are borrowed from the rows and used only within this call.
void TRace::UpdateHeightCounts()
{
    HeightList* list = heightsBar->List();
    std::vector<const t_result*> rows;
    for (const CardState* row : PlacedRows())
        rows.push_back(row->result.get());
    const std::vector<Heights::HeightCount> counts = Heights::CountHeights(rows, list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        list->At(i)->SetCountTotal(counts[static_cast<std::size_t>(i)].total);
        list->At(i)->SetCountSuccessful(counts[static_cast<std::size_t>(i)].successful);
    }
}

// Every item is set, not just the selected one, so the previous highlight goes out. Callers set
// the list's index first.
void TRace::HighlightSelectedHeight()
{
    HeightList* list = heightsBar->List();
    for (int i = 0; i < list->Count(); ++i)
        list->At(i)->SetHighlighted(i == list->ItemIndex());
}
