#pragma once
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"
#include "tests/results/CardTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <memory>

// The results screen over a temporary data folder, opened for hand-picked members of the store.
namespace RaceScreenTestData {
// The forms over a fresh data folder, an official signed in on the test day, the test events, and the
// results screen at a phone's size. Held by the test until its cleanup.
inline std::unique_ptr<FormsFixture> SignedInScreen()
{
    auto forms = std::make_unique<FormsFixture>();
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = FormsFixture::DefaultNow();
    CardTestData::AddEvents();
    Race->resize(420, 800);
    return forms;
}

// Members "m-0".. with membership numbers 1000.., in the groups given ("12F", "13M", ...).
inline QList<std::shared_ptr<t_member_data>> AddMembers(const QStringList& groups)
{
    QList<std::shared_ptr<t_member_data>> members;
    for (int i = 0; i < groups.size(); ++i) {
        auto member = CardTestData::AddMember(QStringLiteral("m-%1").arg(i), QString::number(1000 + i),
            QStringLiteral("Athlete%1").arg(i), QStringLiteral("Surname"));
        member->ageGroup = groups[i].left(groups[i].size() - 1);
        member->gender = groups[i].right(1);
        members << member;
    }
    return members;
}

inline bool OpenForMembers(const QList<std::shared_ptr<t_member_data>>& members, const QString& event)
{
    QXData->currentSettings.startNominated = true;
    Race->OpenForMembers(members, event, QStringLiteral("Final"));
    return QTest::qWaitFor([] { return !Race->Busy(); });
}

// The nominated card of a member.
inline TListBoxResults* Row(const QString& memberGuid)
{
    for (TListBoxResults* card : Race->NominatedRows())
        if (card->State().member->memberGuid == memberGuid)
            return card;
    return nullptr;
}

// Types the text into the slot through the keypad and presses OK.
inline void Enter(const QString& memberGuid, int slot, const QString& text)
{
    Race->OpenKeypad(Row(memberGuid), slot);
    QTest::keyClicks(Race, text);
    Race->ButtonFinishEditClick();
}

// The stored results of one group file, by member.
inline QHash<QString, std::shared_ptr<t_result>> Stored(
    const QString& event, const QString& age, const QString& gender)
{
    QHash<QString, std::shared_ptr<t_result>> stored;
    if (const auto list = QXFile->LoadEventResults(event, QStringLiteral("Final"), age, gender))
        for (const auto& entry : *list)
            stored.insert(entry.second->memberGuid, entry.second);
    return stored;
}
} // namespace RaceScreenTestData
