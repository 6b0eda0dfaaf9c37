#pragma once
#include <QString>
#include <functional>

class CardList;
class CardState;
class QWidget;

// What a results card asks of the screen that holds it. The card stays testable alone: a test gives it a
// fake host, or none (then it asks nothing).
class CardHost {
public:
    virtual ~CardHost() = default;

    // A field result (column 0 to 2) or the comment (column 3) was tapped.
    virtual void OpenKeypad(CardState& card, int column) = 0;
    // A value lies outside 0.8 to 1.2 times the PB: ask the official, then call the answer with true
    // (keep it) or false. `higher` is true above the range.
    virtual void ConfirmUnexpectedResult(
        bool higher, const QString& firstname, const QString& resultText, std::function<void(bool)> answer)
        = 0;
    // The card's best result may have changed: place the competitors again (and save).
    virtual void UpdatePlaces(CardState& card) = 0;
    // The result changed without a new best (a centre record confirmed): show it pending upload and save.
    virtual void ResultMarked(CardState&) { }
    // A centre record is confirmed only on the screen's list of nominated cards.
    virtual bool IsNominatedList(const CardList* list) const = 0;
    // The widget that badge pops and the celebration are drawn on, so they are not clipped by the card.
    virtual QWidget* OverlayParent() const = 0;
};
