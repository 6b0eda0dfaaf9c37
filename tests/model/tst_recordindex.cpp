/*
 * Checks the indexed look-ups of TQXData and RecordList against plain linear scans of the same
 * lists. Generator makes random records from a tiny alphabet, Fill puts them into the store's
 * lists, and CompareEveryLookup asks the store and ScanKey or ScanIf the same question. The main
 * test repeats that comparison after appends, list assignment, replacing, removing, exchanging,
 * filtering and clearing, so an index left stale by one of these changes gives a different record.
 * Two smaller tests pin down how keys fold letter case and which record wins among equal keys.
 */
#include "model/DataForm.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// The look-ups as plain scans: what the indexes must answer, case by case.
template <class T> std::shared_ptr<T> ScanKey(const RecordList<T>& list, const QString& key)
{
    // Keys compare without regard to letter case, and the first match in list order wins, which is
    // the answer an index must reproduce when several records share a key.
    for (const auto& [k, record] : list)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return record;
    return nullptr;
}
template <class T, class Pred> std::shared_ptr<T> ScanIf(const RecordList<T>& list, Pred pred)
{
    for (const auto& [k, record] : list)
        if (record && pred(*record))
            return record;
    return nullptr;
}

// Texts that differ only in letter case, in several scripts, so that case-insensitive keys collide.
const QStringList Variants = { QStringLiteral("a"), QStringLiteral("A"), QString::fromUtf8("ä"),
    QString::fromUtf8("Ä"), QString::fromUtf8("σ"), QString::fromUtf8("Σ"), QString::fromUtf8("ς"),
    QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("\xF0\x90\x90\xA8"), QStringLiteral("-") };

// Makes random records from a seed. The fields that form a key are built with the same number of
// texts that CompareEveryLookup asks for, or hits would be rare: a t_pb_data key has 2 + 2 texts,
// and GetPB is asked with a + b and c + d.
class Generator {
public:
    explicit Generator(quint32 seed)
        : random(seed)
    {
    }
    // A short text from a small alphabet, so that duplicates and case twins come up often.
    QString Text(int length = 3)
    {
        QString text;
        // length counts variants, not QChars: the two letters outside the basic plane take two
        // QChars, so a text of length 3 can hold up to 6.
        for (int i = 0; i < length; ++i)
            text += Variants[int(random.bounded(quint32(Variants.size())))];
        return text;
    }
    int Below(int n) { return int(random.bounded(quint32(n))); }

    std::shared_ptr<t_member_data> Member()
    {
        auto m = std::make_shared<t_member_data>();
        m->memberGuid = Text();
        // One member in four on average has no ID and the others draw from 0 to 39. The look-up
        // asks for 0 to 44, so 40 to 44 are certain misses.
        m->memberID = Below(4) ? QString::number(Below(40)) : QString();
        m->firstname = Text(2);
        m->surname = Text(2);
        m->ageGroup = Text(1);
        m->gender = Text(1);
        m->SchoolGuid = Below(2) ? QStringLiteral("s") : QStringLiteral("t");
        return m;
    }
    std::shared_ptr<t_pb_data> PB()
    {
        auto p = std::make_shared<t_pb_data>();
        p->memberGuid = Text(2);
        p->eventName = Text(2);
        return p;
    }
    std::shared_ptr<t_cr_data> CR()
    {
        auto c = std::make_shared<t_cr_data>();
        c->eventName = Text(1);
        c->gender = Text(1);
        c->age = Text(1);
        return c;
    }
    std::shared_ptr<t_event_data> Event()
    {
        auto e = std::make_shared<t_event_data>();
        e->shortName = Text(2);
        return e;
    }
    std::shared_ptr<t_event_guids> Scheduled()
    {
        auto e = std::make_shared<t_event_guids>();
        e->eventGuid = Text();
        e->eventType = Text(1);
        e->heatType = Text(1);
        e->gender = Text(1);
        e->age = Text(1);
        return e;
    }
    std::shared_ptr<t_event_result_guids> Entry()
    {
        auto r = std::make_shared<t_event_result_guids>();
        r->eventResultGuid = Text();
        r->eventType = Text(1);
        r->heattype = Text(1);
        r->memberGuid = Text(1);
        return r;
    }
    std::shared_ptr<t_user_event_access> Access()
    {
        auto a = std::make_shared<t_user_event_access>();
        a->shortName = Text(1);
        a->ageGroup = Text(1);
        a->gender = Text(1);
        return a;
    }

private:
    QRandomGenerator random;
};

void Fill(TQXData& data, Generator& g, int n)
{
    for (int i = 0; i < n; ++i) {
        data.memberList.Add(g.Member());
        data.pbList.Add(g.PB());
        data.crList.Add(g.CR());
        data.eventList.Add(g.Event());
        data.eventGuidList.Add(g.Scheduled());
        data.eventResultList.Add(g.Entry());
        data.userEventAccessList.Add(g.Access());
    }
}

// Every look-up of the store against its scan, for every text the generator can make up to the lengths
// the keys use, so that hits (first of several, case twins) and misses are all asked.
void CompareEveryLookup(const TQXData& data, Generator& g)
{
    // A failing QCOMPARE returns from this helper only; the calling test goes on to its next step
    // but is still reported as failed.
    for (int round = 0; round < 600; ++round) {
        const QString a = g.Text(1), b = g.Text(1), c = g.Text(1), d = g.Text(1);
        const QString key3 = a + b + c;
        QCOMPARE(data.GetMember(key3), ScanKey(data.memberList, key3));
        QCOMPARE(data.memberList.IndexOf(key3), [&] {
            for (int i = 0; i < data.memberList.Count(); ++i)
                if (data.memberList.KeyAt(i).compare(key3, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        }());
        const QString id = QString::number(g.Below(45));
        // IDs and the fields of FindEventGuid and FindEventResult compare exactly, unlike the
        // keys: an event of type "a" does not answer a question for "A".
        QCOMPARE(data.GetMemberByID(id),
            ScanIf(data.memberList, [&](const t_member_data& m) { return m.memberID == id; }));
        QCOMPARE(data.GetPB(a + b, c + d), ScanKey(data.pbList, a + b + c + d));
        QCOMPARE(data.GetCR(a, b, c), ScanKey(data.crList, a + b + c));
        QCOMPARE(data.GetEvent(a + b), ScanKey(data.eventList, a + b));
        QCOMPARE(data.GetEventGuid(key3), ScanKey(data.eventGuidList, key3));
        QCOMPARE(data.FindEventGuid(a, b, c, d), ScanIf(data.eventGuidList, [&](const t_event_guids& e) {
            return e.eventType == a && e.heatType == b && e.gender == c && e.age == d;
        }));
        QCOMPARE(
            data.FindEventResult(a, b, c), ScanIf(data.eventResultList, [&](const t_event_result_guids& r) {
                return r.eventType == a && r.heattype == b && r.memberGuid == c;
            }));
        QCOMPARE(data.eventResultList.Find(key3), ScanKey(data.eventResultList, key3));
        // The arguments come in another order than the key: the key joins a, b and c, while c is
        // passed second.
        QCOMPARE(data.HasEventAccess(a, c, b), ScanKey(data.userEventAccessList, a + b + c) != nullptr);
    }
}
} // namespace

class RecordIndexTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLookupAnswersAsTheScanAfterEachKindOfChange()
    {
        Generator g(16);
        TQXData data;
        Fill(data, g, 300);
        CompareEveryLookup(data, g);

        // Appends after the first look-ups extend the indexes.
        Fill(data, g, 200);
        CompareEveryLookup(data, g);

        // A load or a download installs a new list in place of the old.
        TQXData loaded;
        Fill(loaded, g, 250);
        // Move and copy assignment both have to bring an index that fits the new entries, or drop
        // the old one. The moved-from list must end up empty.
        data.memberList = std::move(loaded.memberList);
        data.pbList = loaded.pbList;
        data.eventResultList = std::move(loaded.eventResultList);
        data.eventGuidList = std::move(loaded.eventGuidList);
        CompareEveryLookup(data, g);
        QVERIFY(loaded.memberList.IsEmpty());

        // Replacing, removing and exchanging entries.
        for (int i = 0; i < 60; ++i) {
            data.memberList.Replace(g.Below(data.memberList.Count()), g.Member());
            data.eventGuidList.Replace(g.Below(data.eventGuidList.Count()), g.Scheduled());
            data.eventResultList.Replace(g.Below(data.eventResultList.Count()), g.Entry());
            // pbList starts this loop with 250 records and loses 60, so Below never gets an empty
            // range.
            data.pbList.RemoveAt(g.Below(data.pbList.Count()));
            data.memberList.Exchange(g.Below(data.memberList.Count()), g.Below(data.memberList.Count()));
            data.eventResultList.Exchange(
                g.Below(data.eventResultList.Count()), g.Below(data.eventResultList.Count()));
            data.crList.Exchange(g.Below(data.crList.Count()), g.Below(data.crList.Count()));
        }
        CompareEveryLookup(data, g);

        data.currentSettings.current_school_guid = QStringLiteral("s");
        data.FilterMembersBySchool();
        data.FilterEventGuidsByAccess();
        CompareEveryLookup(data, g);

        // On empty lists the scans return null, -1 or false, and the look-ups have to agree; the
        // refill then shows that the indexes build up again from nothing.
        data.ClearLists();
        CompareEveryLookup(data, g);
        Fill(data, g, 100);
        CompareEveryLookup(data, g);
    }

    void keySearchFoldsCaseAsTheComparisonDoes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("ascii") << "AbC-9"
                               << "aBc-9" << true;
        QTest::newRow("latin") << QString::fromUtf8("ÄÖÜ") << QString::fromUtf8("äöü") << true;
        QTest::newRow("final sigma") << QString::fromUtf8("ΟΔΟΣ") << QString::fromUtf8("οδος") << true;
        // Both letters share the high surrogate D801 and differ in the low one, DC00 against DC28,
        // so folding QChar by QChar would miss this match.
        QTest::newRow("outside the basic plane")
            << QString::fromUtf8("\xF0\x90\x90\x80x") << QString::fromUtf8("\xF0\x90\x90\xA8X") << true;
        QTest::newRow("another letter") << "abc"
                                        << "abd" << false;
        QTest::newRow("longer") << "abc"
                                << "abcd" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
        // U+212A, the Kelvin sign, folds to the plain letter k, so a key with a non-ASCII sign can
        // equal an ASCII one. The next two rows move the sign behind and between plain letters.
        QTest::newRow("a sign that folds to a plain letter")
            << QString::fromUtf8("\u212Aelvin") << "kELVIN" << true;
        QTest::newRow("such a sign after three letters")
            << QString::fromUtf8("abc\u212Aelvin") << "ABCkELVIN" << true;
        QTest::newRow("such a sign inside three letters")
            << QString::fromUtf8("a\u212Ab-0") << "AKB-0" << true;
        QTest::newRow("a GUID in both cases") << "6D000000-0000-4000-8000-00000010000A"
                                              << "6d000000-0000-4000-8000-00000010000a" << true;
        QTest::newRow("a GUID one digit apart") << "6d000000-0000-4000-8000-00000010000a"
                                                << "6d000000-0000-4000-8000-00000010000b" << false;
    }
    void keySearchFoldsCaseAsTheComparisonDoes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        QCOMPARE(stored.compare(asked, Qt::CaseInsensitive) == 0, found);
        RecordList<t_event_data> list;
        // A record with another key comes first, so a hit must be found at index 1 rather than by
        // taking the first entry.
        auto other = std::make_shared<t_event_data>();
        other->shortName = QStringLiteral("other");
        list.Add(other);
        auto event = std::make_shared<t_event_data>();
        event->shortName = stored;
        list.Add(event);
        QCOMPARE(list.Find(asked), found ? event : nullptr);
    }

    void firstInListOrderWinsAmongEqualKeys()
    {
        RecordList<t_event_data> list;
        std::vector<std::shared_ptr<t_event_data>> records;
        // Many equal keys and many others, so that the index has to grow around them.
        for (int i = 0; i < 500; ++i) {
            auto e = std::make_shared<t_event_data>();
            // Multiples of 5 get SHOT and the rest Key0 to Key71. Key3 covers i = 21 to 27 and 21
            // is no multiple of 5, so records[21] is its first holder.
            e->shortName = i % 5 ? QStringLiteral("Key%1").arg(i / 7) : QStringLiteral("SHOT");
            records.push_back(e);
            list.Add(e);
            QCOMPARE(list.Find(QStringLiteral("shot")), records[0]);
        }
        QCOMPARE(list.Find(QStringLiteral("key3")), records[21]);
        // With entry 0 gone, the next SHOT is the one made at i = 5, so the winner moves on
        // instead of vanishing.
        list.RemoveAt(0);
        QCOMPARE(list.Find(QStringLiteral("Shot")), records[5]);
    }
};

QTEST_GUILESS_MAIN(RecordIndexTest)
#include "tst_recordindex.moc"
