#pragma once
#include "model/DataForm.h"
#include "results/CardState.h"
#include "tests/results/CardTestData.h"

#include <QStringList>
#include <memory>
#include <vector>

// Rows of one event described as text: "group|result;result;result|status", the group being age group and
// gender ("12F"), the results what the keypad enters into slots 0 to 2, the status optional.
namespace PlacingTestData {
struct Rows {
    std::vector<std::unique_ptr<CardState>> cards;

    std::vector<CardState*> Pointers() const
    {
        std::vector<CardState*> rows;
        for (const auto& card : cards)
            rows.push_back(card.get());
        return rows;
    }
    QList<int> Places() const
    {
        QList<int> places;
        for (const auto& card : cards)
            places << card->Place();
        return places;
    }
};

inline CardState& AddRow(
    Rows& rows, const QString& event, const QString& group, const QString& heat = QStringLiteral("Final"))
{
    const int n = static_cast<int>(rows.cards.size());
    const QString guid = QStringLiteral("m-%1").arg(n);
    auto member = CardTestData::AddMember(
        guid, QString::number(100 + n), QStringLiteral("First%1").arg(n), QStringLiteral("Surname"));
    member->ageGroup = group.left(group.size() - 1);
    member->gender = group.right(1);
    auto entrant = CardTestData::Entrant(event, heat, guid);
    entrant->eventResultGuid = QStringLiteral("r-%1").arg(n);
    entrant->membershipNumber = member->memberID;
    auto card = std::make_unique<CardState>();
    card->Build(entrant, nullptr);
    rows.cards.push_back(std::move(card));
    return *rows.cards.back();
}

// Builds the described rows; the store must hold the events (CardTestData::AddEvents).
inline Rows Build(const QString& event, const QStringList& descriptions)
{
    Rows rows;
    for (const QString& description : descriptions) {
        const QStringList parts = description.split(QLatin1Char('|'));
        CardState& card = AddRow(rows, event, parts.value(0));
        const QStringList results = parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (card.SimpleMode()) {
            // Height first: a new height clears the attempt and the tie-break number.
            for (int slot : { 1, 0, 2 })
                if (const int i = slot == 1 ? 0 : (slot == 0 ? 1 : 2); i < results.size())
                    card.SetFieldResult(results[i], slot);
        } else {
            for (int i = 0; i < results.size(); ++i)
                card.SetFieldResult(results[i], i);
        }
        if (parts.size() > 2 && !parts[2].isEmpty())
            card.SetStatus(parts[2]);
    }
    return rows;
}
} // namespace PlacingTestData
