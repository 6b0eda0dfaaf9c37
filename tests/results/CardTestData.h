/*
 * Fills the shared QXData lists with events, members, personal bests and records, and supplies a
 * card host that answers from plain fields. The Add functions change that global store and nothing
 * here empties it, so content stays for later tests unless they clear it. The default values match
 * each other, so a test can combine the calls without arguments for guid or age group.
 */
#pragma once
#include "model/DataForm.h"
#include "results/CardHost.h"
#include "results/CardState.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The store content that results cards are built from, and a host that records what a card asks.
namespace CardTestData {
inline const QString MemberGuid = QStringLiteral("m-1");

// Event types by short name: "Shot Put" (throwing, up), "Long Jump" (jumping, up), "100m" (running, s),
// "800m" (running, m.s), "High Jump" (jumping, up).
inline void AddEvents()
{
    struct E {
        const char *name, *uom, *category, *improvement;
    };
    for (const E& e : { E { "Shot Put", "m", "throwing", "Up" }, E { "Long Jump", "m", "jumping", "Up" },
             E { "100m", "s", "running", "Down" }, E { "800m", "m.s", "running", "Down" },
             E { "High Jump", "m", "jumping", "Up" } }) {
        auto event = std::make_shared<t_event_data>();
        event->shortName = QLatin1String(e.name);
        event->unitOfMeasure = QLatin1String(e.uom);
        event->eventTypeCategory = QLatin1String(e.category);
        event->improvement = QLatin1String(e.improvement);
        QXData->eventList.Add(event);
    }
}

// The member is returned after being added, so a caller can still adjust it, as PlacingTestData
// does with age group and gender.
inline std::shared_ptr<t_member_data> AddMember(const QString& guid = MemberGuid,
    const QString& id = QStringLiteral("1042"), const QString& first = QStringLiteral("Ava"),
    const QString& surname = QStringLiteral("Moss"))
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = guid;
    member->memberID = id;
    member->firstname = first;
    member->surname = surname;
    member->ageGroup = QStringLiteral("12");
    member->gender = QStringLiteral("F");
    QXData->memberList.Add(member);
    return member;
}

inline void AddPB(const QString& event, const QString& value, const QString& guid = MemberGuid)
{
    auto pb = std::make_shared<t_pb_data>();
    pb->memberGuid = guid;
    pb->eventName = event;
    pb->resultValue = value;
    QXData->pbList.Add(pb);
}

// Gender and age are fixed to those AddMember gives, so the record belongs to the default member's
// group.
inline void AddCR(const QString& event, const QString& value)
{
    auto cr = std::make_shared<t_cr_data>();
    cr->eventName = event;
    cr->gender = QStringLiteral("F");
    cr->age = QStringLiteral("12");
    cr->recordStr = value;
    QXData->crList.Add(cr);
}

// Puts nothing in the store; the caller passes the entry on. Both result guids are the same on
// every call, so a test with several entrants has to give each its own eventResultGuid.
inline std::shared_ptr<t_event_result_guids> Entrant(
    const QString& event, const QString& heat = QStringLiteral("Final"), const QString& guid = MemberGuid)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventType = event;
    entry->heattype = heat;
    entry->memberGuid = guid;
    entry->eventGuid = QStringLiteral("e-1");
    entry->eventResultGuid = QStringLiteral("r-1");
    return entry;
}

struct Question {
    bool higher = false;
    QString firstname;
    QString text;
};

class RecordingHost : public CardHost {
public:
    std::vector<int> keypadColumns;
    std::vector<Question> questions;
    // Holds the callback of the latest question only, while questions keeps them all. A test calls
    // it with true or false to play the user's reply.
    std::function<void(bool)> answer;
    int placings = 0;
    const CardList* nominatedList = nullptr;
    QWidget* overlay = nullptr;

    void OpenKeypad(CardState&, int column) override { keypadColumns.push_back(column); }
    void ConfirmUnexpectedResult(
        bool higher, const QString& firstname, const QString& text, std::function<void(bool)> a) override
    {
        questions.push_back({ higher, firstname, text });
        answer = std::move(a);
    }
    void UpdatePlaces(CardState&) override { ++placings; }
    // Without the null check, a null list would equal the unset nominatedList and count as
    // nominated.
    bool IsNominatedList(const CardList* list) const override { return list && list == nominatedList; }
    QWidget* OverlayParent() const override { return overlay; }
};
} // namespace CardTestData
