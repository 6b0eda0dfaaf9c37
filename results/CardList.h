#pragma once
#include <QWidget>
#include <vector>

class QVBoxLayout;
class TListBoxResults;

// A list of results cards, one under the other in list order. Hidden cards take no room.
class CardList : public QWidget {
    Q_OBJECT
public:
    explicit CardList(QWidget* parent = nullptr);

    // Appends the card unless it is in the list already; the list becomes its parent.
    void Add(TListBoxResults* card);
    void Remove(TListBoxResults* card);
    // Puts the list's cards in this order; cards of `order` not in the list are ignored, and cards of the
    // list not in `order` follow the others in their order.
    void SetOrder(const std::vector<TListBoxResults*>& order);
    // Position in list order, -1 when the card is not in the list.
    int IndexOf(const TListBoxResults* card) const;
    int Count() const;
    TListBoxResults* At(int index) const;

private:
    QVBoxLayout* column;
};
