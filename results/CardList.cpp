#include "results/CardList.h"

#include "results/ListBoxResults.h"

#include <QSet>
#include <QVBoxLayout>

CardList::CardList(QWidget* parent)
    : QWidget(parent)
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The list grows with its rows itself: a scroll area learns nothing of rows added while the list was
    // hidden, and would squeeze them over each other into the height it last gave the list.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->addStretch(1);
}

void CardList::Add(TListBoxResults* card)
{
    if (!card || IndexOf(card) >= 0)
        return;
    if (card->parentWidget() != this)
        card->setParent(this);
    column->insertWidget(Count(), card);
}

void CardList::Remove(TListBoxResults* card)
{
    if (IndexOf(card) >= 0)
        column->removeWidget(card);
}

int CardList::IndexOf(const TListBoxResults* card) const
{
    for (int i = 0; i < Count(); ++i)
        if (column->itemAt(i)->widget() == card)
            return i;
    return -1;
}

// The last layout item is the stretch that keeps the cards at the top.
int CardList::Count() const
{
    return column->count() - 1;
}

TListBoxResults* CardList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return static_cast<TListBoxResults*>(column->itemAt(index)->widget());
}

void CardList::SetOrder(const std::vector<TListBoxResults*>& order)
{
    std::vector<TListBoxResults*> current;
    current.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        current.push_back(At(i));
    QSet<const TListBoxResults*> present(current.cbegin(), current.cend());
    std::vector<TListBoxResults*> wanted;
    wanted.reserve(current.size());
    for (TListBoxResults* card : order)
        if (present.remove(card))
            wanted.push_back(card);
    // Cards the order leaves out keep their places after the others.
    for (TListBoxResults* card : current)
        if (present.contains(card))
            wanted.push_back(card);
    if (wanted == current)
        return;
    // Taken out and put back in one pass: a card moved at a time costs a search of the list each.
    for (int i = Count() - 1; i >= 0; --i)
        delete column->takeAt(i);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        column->insertWidget(static_cast<int>(i), wanted[i]);
}
