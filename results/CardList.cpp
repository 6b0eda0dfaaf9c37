#include "results/CardList.h"

#include "results/ListBoxResults.h"

#include <QVBoxLayout>

CardList::CardList(QWidget* parent)
    : QWidget(parent)
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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
    int next = 0;
    for (TListBoxResults* card : order) {
        const int at = IndexOf(card);
        if (at < 0)
            continue;
        if (at != next) {
            column->removeWidget(card);
            column->insertWidget(next, card);
        }
        ++next;
    }
}
