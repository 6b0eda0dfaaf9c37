/*
 * Runs a JSON walker over many texts and checks the events it fires: their order, names and
 * values, and the depth and counters seen while each one fires. Handlers are assigned to the
 * parser first and then run inside the Process call, so the expected lists can be compared as soon
 * as that call returns or throws. Table-driven cases record events as lines of text through a
 * tracer, while the others install lambdas that collect values, watch the depth or throw. Idle
 * checks after finished and failed walks confirm that no level is left open.
 */
#include "service/JSONParser.h"

#include <QtTest>

// Each event is traced as kind(name[=value]) depth CurrentCount[0] Processing[0].
namespace {
// The handlers capture this, so a tracer has to stay at one address, and its parser must not walk
// again once the tracer is gone.
class Tracer {
public:
    explicit Tracer(TJSONParser& parser)
        : parser(parser)
    {
        parser.OnNewJSONObject = [this](const QString& name) { Add(QStringLiteral("N(%1)").arg(name)); };
        // Both texts go into one arg call, which fills the places in a single pass, so a percent
        // sequence inside a name is not taken for the place of the value.
        parser.OnNewJSONValue = [this](const QString& name, const QString& value) {
            Add(QStringLiteral("V(%1=%2)").arg(name, value));
        };
        parser.OnEndJSONObject = [this](const QString& name) { Add(QStringLiteral("E(%1)").arg(name)); };
    }
    // Reads the parser at the moment of the event, which is why the trace shows the level as still
    // open in end events. A wrong answer for a closed level sets a flag that stays set; the test
    // looks at it after the walk.
    void Add(const QString& event)
    {
        // A level at or above the depth is never open.
        if (parser.CurrentCount(parser.Depth()) != -1 || parser.Processing(parser.Depth()) != -1)
            closedLevelReadable = true;
        // The arg calls are chained, so each one searches the text produced by the one before.
        // Traced names and values therefore have to stay free of percent-number sequences.
        trace << QStringLiteral("%1 %2 %3 %4")
                     .arg(event)
                     .arg(parser.Depth())
                     .arg(parser.CurrentCount(0))
                     .arg(parser.Processing(0));
    }

    TJSONParser& parser;
    QStringList trace;
    bool closedLevelReadable = false;
};

// Level 0 counts as closed when both counters read -1. A failed check returns only from this
// function: Qt Test records the failure and the calling test carries on.
void VerifyIdle(const TJSONParser& parser)
{
    QVERIFY(!parser.IsWalking());
    QCOMPARE(parser.Depth(), 0);
    QCOMPARE(parser.CurrentCount(0), -1);
    QCOMPARE(parser.Processing(0), -1);
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table instead, and the
// slot of the same name without the suffix then runs once per row.
class JSONParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkFiresEventsInTextOrder_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // The root array opens level 1 with two elements, so the trace starts with 1 2 1. Each
        // record opens level 2, and Processing(0) moves from 1 to 2 at the second record. The
        // array under c fires its begin and end at depth 2, while the object inside it goes to
        // depth 3.
        QTest::newRow("two records, array under a key, empty array")
            << "[{\"a\":1,\"b\":\"x\"},{\"c\":[{\"d\":2}],\"e\":[]}]"
            << QStringList { "N() 1 2 1", "N() 2 2 1", "V(a=1) 2 2 1", "V(b=x) 2 2 1", "E() 2 2 1",
                   "N() 2 2 2", "N(c) 2 2 2", "N() 3 2 2", "V(d=2) 3 2 2", "E() 3 2 2", "E(c) 2 2 2",
                   "E() 2 2 2", "E() 1 2 2" };
        // Processing is already 1 when a level opens, even where the count is 0.
        QTest::newRow("empty root array") << "[]" << QStringList { "N() 1 0 1", "E() 1 0 1" };
        QTest::newRow("empty root object") << " {} " << QStringList { "N() 1 0 1", "E() 1 0 1" };
        // The key a fires nothing but still counts: the count is 2 from the start, and b is met as
        // number 2.
        QTest::newRow("empty array under a key fires nothing")
            << "{\"a\":[],\"b\":1}" << QStringList { "N() 1 2 1", "V(b=1) 1 2 2", "E() 1 2 2" };
        // The three elements under k leave the level 0 counters at 1 1, because k is the only
        // member counted there. Scalars in the array carry the name k, but the object in it has
        // the empty name.
        QTest::newRow("array under a key opens no level")
            << "{\"k\":[1,\"s\",{\"x\":true}]}"
            << QStringList { "N() 1 1 1", "N(k) 1 1 1", "V(k=1) 1 1 1", "V(k=s) 1 1 1", "N() 2 1 1",
                   "V(x=true) 2 1 1", "E() 2 1 1", "E(k) 1 1 1", "E() 1 1 1" };
        QTest::newRow("object under a key opens a level")
            << "{\"u\":{\"v\":null}}"
            << QStringList { "N() 1 1 1", "N(u) 2 1 1", "V(v=null) 2 1 1", "E(u) 2 1 1", "E() 1 1 1" };
        QTest::newRow("key order and duplicate keys kept")
            << "{\"z\":\"1\",\"a\":\"2\",\"z\":\"3\"}"
            << QStringList { "N() 1 3 1", "V(z=1) 1 3 1", "V(a=2) 1 3 2", "V(z=3) 1 3 3", "E() 1 3 3" };
        QTest::newRow("numbers keep their text, scalars of a root array have the empty name")
            << "[1.50,-0,1e3,0.1E-2,false]"
            << QStringList { "N() 1 5 1", "V(=1.50) 1 5 1", "V(=-0) 1 5 2", "V(=1e3) 1 5 3",
                   "V(=0.1E-2) 1 5 4", "V(=false) 1 5 5", "E() 1 5 5" };
        // Doubled backslashes put real JSON escapes into the text, so an escaped letter in a key
        // has to come out decoded, as in key, and the surrogate pair as one character.
        QTest::newRow("escapes, surrogate pairs and raw non-ASCII")
            << QString::fromUtf8(
                   "{\"s\":\"a\\\"b\\\\c\\/d\\n\\t\\u00e9\\ud83c\\udfc3\",\"k\\u0065y\":\"Zoë\"}")
            << QStringList { "N() 1 2 1", QString::fromUtf8("V(s=a\"b\\c/d\n\té🏃) 1 2 1"),
                   QString::fromUtf8("V(key=Zoë) 1 2 2"), "E() 1 2 2" };
        // The inner arrays fire no events of their own. They show only in Processing(0), which
        // goes from 1 to 2 when the second one is reached.
        QTest::newRow("array inside an array reports under the outer name")
            << "[[1,2],[{\"a\":1}]]"
            << QStringList { "N() 1 2 1", "V(=1) 1 2 1", "V(=2) 1 2 1", "N() 2 2 2", "V(a=1) 2 2 2",
                   "E() 2 2 2", "E() 1 2 2" };
        QTest::newRow("whitespace everywhere") << " \r\n{ \"a\" :\t1 , \"b\" : [ ] }\n"
                                               << QStringList { "N() 1 2 1", "V(a=1) 1 2 1", "E() 1 2 2" };
    }
    void walkFiresEventsInTextOrder()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        // The same walk from the text and from the reply's UTF-8 bytes as they came.
        for (const bool bytes : { false, true }) {
            // A new parser for each pass, so the byte walk cannot lean on anything left from the
            // string walk.
            TJSONParser parser;
            VerifyIdle(parser);
            Tracer tracer(parser);
            if (bytes)
                parser.ProcessJSONBytes(json.toUtf8());
            else
                parser.ProcessJSONString(json);
            QCOMPARE(tracer.trace, expected);
            QVERIFY(!tracer.closedLevelReadable);
            VerifyIdle(parser);
        }
    }

    // More keys than the walker keeps texts for, nested so that a key's end event comes after keys met
    // inside it, and values that repeat, alternate, come escaped or empty under one key.
    void manyKeysAndRepeatedValuesWalkAsWritten()
    {
        // The text and the expected events are built side by side. It holds 40 outer keys, 80
        // inner keys and the key v, 121 different keys in all, with v written twice in every outer
        // object.
        QByteArray json = "{";
        QStringList expected { "N()" };
        const QStringList values { "same", "same", "a", "b", "a", "", "s\\u0061me", "1", "same" };
        for (int o = 0; o < 40; ++o) {
            const QString outer = QStringLiteral("o%1").arg(o);
            json += (o ? ",\"" : "\"") + outer.toUtf8() + "\":{";
            expected << QStringLiteral("N(%1)").arg(outer);
            for (int i = 0; i < 2; ++i) {
                const QString inner = QStringLiteral("i%1_%2").arg(o).arg(i);
                // The index runs on across objects and wraps after nine values: object 0 gets same
                // and same, object 1 gets a and b, and object 4 starts with index 8 and wraps to 0
                // for its second value.
                const QString value = values[(o * 2 + i) % values.size()];
                json += (i ? ",\"" : "\"") + inner.toUtf8() + "\":\"" + value.toUtf8() + "\",\"v\":\""
                    + value.toUtf8() + "\"";
                // The escaped spelling has to arrive as the same text as the plain one, although
                // their bytes differ.
                const QString text = value == "s\\u0061me" ? QStringLiteral("same") : value;
                expected << QStringLiteral("V(%1=%2)").arg(inner, text)
                         << QStringLiteral("V(v=%1)").arg(text);
            }
            json += "}";
            expected << QStringLiteral("E(%1)").arg(outer);
        }
        json += "}";
        expected << "E()";
        TJSONParser parser;
        QStringList trace;
        parser.OnNewJSONObject = [&](const QString& name) { trace << QStringLiteral("N(%1)").arg(name); };
        parser.OnNewJSONValue = [&](const QString& name, const QString& value) {
            trace << QStringLiteral("V(%1=%2)").arg(name, value);
        };
        parser.OnEndJSONObject = [&](const QString& name) { trace << QStringLiteral("E(%1)").arg(name); };
        parser.ProcessJSONBytes(json);
        QCOMPARE(trace, expected);
    }

    // A long list as a download walks it, twice with one walker: values of their own, values that repeat
    // in a cycle or in runs, numbers, escaped values, values that differ only in their middle, and the same
    // bytes under two keys. The handler takes each value it is given.
    void longListValuesArriveAsWritten()
    {
        // Builds a reply and, from the same pieces, the name=value lines each record should give.
        // The tag goes into most of the values, so two replies with tags of equal length have
        // equal size but different content.
        auto reply = [](int records, const QByteArray& tag) {
            QByteArray json = "[";
            QList<QStringList> expected;
            for (int i = 0; i < records; ++i) {
                const QByteArray n = QByteArray::number(i);
                // A cycle of five values: records 0 to 4 give five different texts and record 5
                // repeats the first.
                const QByteArray few = tag + QByteArray::number(i % 5);
                // Runs of 300 equal values; with 3001 records the last run holds record 3000
                // alone.
                const QByteArray run = tag + QByteArray::number(i / 300);
                // Head and tail are the same in all of these, so two values of equal length differ
                // only in the digits between them.
                const QByteArray middle = "https://r.example/" + QByteArray::number(i % 700) + "/p.png";
                const QByteArray number = QByteArray::number(i % 3 * 1.5);
                // Every fourth record, starting with the first, spells its last letter as an
                // escape, so the expected text is the tag followed by A.
                const QByteArray escaped = i % 4 ? few : tag + "\\u0041";
                json += i ? "," : "";
                json += "{\"own\":\"" + tag + n + "\",\"few\":\"" + few + "\",\"run\":\"" + run
                    + "\",\"middle\":\"" + middle + "\",\"number\":" + number + ",\"escaped\":\"" + escaped
                    + "\",\"again\":\"" + few + "\"}";
                expected << QStringList { "own=" + tag + n, "few=" + few, "run=" + run, "middle=" + middle,
                    "number=" + number, "escaped=" + (i % 4 ? few : tag + "A"), "again=" + few };
            }
            return std::pair { json + "]", expected };
        };
        TJSONParser parser;
        QList<QStringList> records;
        // Holds on to the strings as they were handed over, so that the loop at the end can ask
        // whether entries five places apart, which are equal in text, also share one buffer.
        QList<QString> fews;
        parser.OnNewJSONObject = [&](const QString&) { records.append(QStringList()); };
        // Taking the value as an rvalue lets the handler move the string out, so the walker must
        // not count on finding its text there after the call.
        parser.OnNewJSONValue = [&](const QString& name, QString&& value) {
            const QString taken = std::move(value);
            if (name == QLatin1String("few"))
                fews << taken;
            // The values belong to the record begun last, which works because a begin event comes
            // before the values of its object.
            records.back() << name + '=' + taken;
        };
        // The second reply is written over the first, which it matches in length, so that the bytes the first
        // walk met its last value of a key at then read as the second walk's first value of that key: a text
        // kept from the first walk would be taken for it.
        auto [json, expected] = reply(3001, "a");
        // The last record has index 3000, and 3000 % 5 is 0, so its few value ends in 0 just like
        // that of the first record. After the copy, the place where a0 was last read holds b0,
        // which is also the first few value of the second walk.
        const auto [second, secondExpected] = reply(3001, "b");
        QCOMPARE(second.size(), json.size());
        for (int walk = 0; walk < 2; ++walk) {
            if (walk == 1) {
                // Copying into the existing buffer keeps its address, which an assignment would
                // not. The size check above also keeps the copy within bounds.
                std::memcpy(json.data(), second.constData(), std::size_t(second.size()));
                expected = secondExpected;
            }
            records.clear();
            fews.clear();
            parser.ProcessJSONBytes(json);
            records.removeFirst(); // the root array's own begin
            QCOMPARE(records, expected);
            // A value that repeats down the list is one text, however often it comes.
            for (int i = 5; i < fews.size(); ++i)
                QVERIFY(fews[i].isSharedWith(fews[i - 5]));
        }
    }

    void failedTextFiresNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " \n ";
        // A lone string, number or literal is valid JSON, but this walker takes only an array or
        // an object as the root.
        QTest::newRow("root string") << "\"Please check credentials\"";
        QTest::newRow("root string and newline") << "\"Please check credentials\"\n";
        QTest::newRow("root number") << "42";
        QTest::newRow("root literal") << "true";
        QTest::newRow("unclosed object") << "{\"a\":1";
        QTest::newRow("trailing comma in array") << "[1,]";
        QTest::newRow("trailing comma in object") << "{\"a\":1,}";
        QTest::newRow("missing colon") << "{\"a\" 1}";
        QTest::newRow("missing comma") << "[1 2]";
        QTest::newRow("leading zero") << "[01]";
        QTest::newRow("bare point") << "[1.]";
        QTest::newRow("bare minus") << "[-]";
        QTest::newRow("bad escape") << "[\"\\x\"]";
        QTest::newRow("bad unicode escape") << "[\"\\u12G4\"]";
        QTest::newRow("raw line break in a string") << "[\"a\nb\"]";
        QTest::newRow("unterminated string") << "[\"abc";
        QTest::newRow("single quotes") << "{'a':1}";
        QTest::newRow("bad literal") << "[tru]";
        QTest::newRow("text after the root") << "{\"a\":1}x";
        QTest::newRow("second root") << "[1][2]";
        // Valid up to the last character: nothing may fire before the whole text has been checked.
        QTest::newRow("error at the very end") << "[{\"a\":1},{\"b\":2}]"
                                                  "]";
        // The brackets balance, so the depth limit is the only thing that can reject this text.
        // Nested arrays count towards it although they open no level.
        QTest::newRow("too deep") << QString(TJSONParser::MaxDepth + 1, u'[')
                + QString(TJSONParser::MaxDepth + 1, u']');
    }
    void failedTextFiresNothing()
    {
        QFETCH(QString, json);
        TJSONParser parser;
        Tracer tracer(parser);
        QVERIFY_THROWS_EXCEPTION(JSONParseError, parser.ProcessJSONString(json));
        QCOMPARE(tracer.trace, QStringList());
        VerifyIdle(parser);
        // The walker serves the next walk as if nothing had happened.
        parser.ProcessJSONString("{\"a\":1}");
        // Comparing with the second walk alone works because the failed walk added nothing to the
        // trace.
        QCOMPARE(tracer.trace, (QStringList { "N() 1 1 1", "V(a=1) 1 1 1", "E() 1 1 1" }));
    }

    // Strings are scanned many bytes at a time: a stop at any place of a long string is met where it is.
    void longStringsStopWhereTheirCharactersAre()
    {
        // Head and tail together are always 40 characters, so only the place of the stop moves,
        // from the first character of the string to the fortieth.
        for (int at = 0; at < 40; ++at) {
            const QByteArray head(at, 'a');
            const QByteArray tail(40 - at, 'b');
            TJSONParser parser;
            QStringList values;
            parser.OnNewJSONValue = [&](const QString&, const QString& value) { values << value; };
            // The first string stops at an escape, the second at a two-byte character. The tail
            // stays outside the literal, since a letter b written straight after the hex escape
            // would be read as another digit of it.
            parser.ProcessJSONBytes("[\"" + head + "\\n" + tail + "\",\"" + head + "\xc3\xa9" + tail + "\"]");
            QCOMPARE(values,
                (QStringList { QString::fromLatin1(head + '\n' + tail),
                    QString::fromLatin1(head) + QChar(0xe9) + QString::fromLatin1(tail) }));
            // The bracket and the quote take offsets 0 and 1, so the control character sits at at
            // + 2: offset 2 for an empty head, 41 for the longest.
            const QByteArray control = "[\"" + head + '\x01' + tail + "\"]";
            try {
                parser.ProcessJSONBytes(control);
                QFAIL("a control character was let through");
            } catch (const JSONParseError& e) {
                QCOMPARE(QString::fromStdString(e.what()),
                    QStringLiteral("JSON parse error at offset %1: control character in a string").arg(at + 2));
            }
            // Two opening bytes and 40 characters make 42 bytes in every round, and the error is
            // reported at offset 42, just past the last byte.
            const QByteArray cut = "[\"" + head + tail;
            try {
                parser.ProcessJSONBytes(cut);
                QFAIL("a string cut short was let through");
            } catch (const JSONParseError& e) {
                QCOMPARE(QString::fromStdString(e.what()),
                    QStringLiteral("JSON parse error at offset %1: unterminated string").arg(cut.size()));
            }
        }
    }

    void nestingUpToTheLimitIsWalked()
    {
        TJSONParser parser;
        int deepest = 0;
        // Keeps the greatest depth over both walks; the first leaves it at 1, which the second
        // then has to raise.
        parser.OnNewJSONObject = [&](const QString&) { deepest = std::max(deepest, parser.Depth()); };
        parser.ProcessJSONString(QString(TJSONParser::MaxDepth, u'[') + QString(TJSONParser::MaxDepth, u']'));
        // Only the root array and objects open levels.
        QCOMPARE(deepest, 1);
        QString objects;
        // One object fewer than the limit is opened here because the innermost empty object is the
        // last level. With a limit of 3 the text would be two nested k objects around an empty
        // one.
        for (int i = 0; i < TJSONParser::MaxDepth - 1; ++i)
            objects += QStringLiteral("{\"k\":");
        objects += QStringLiteral("{}") + QString(TJSONParser::MaxDepth - 1, u'}');
        parser.ProcessJSONString(objects);
        QCOMPARE(deepest, TJSONParser::MaxDepth);
    }

    void handlerErrorEndsTheWalk()
    {
        TJSONParser parser;
        Tracer tracer(parser);
        // Replaces the tracer's value handler, so values appear by bare name. The event is added
        // before the throw, which is why b still shows in the trace.
        parser.OnNewJSONValue = [&](const QString& name, const QString&) {
            tracer.Add(name);
            if (name == QLatin1String("b"))
                throw std::runtime_error("handler failed");
        };
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, parser.ProcessJSONString("[{\"a\":1},{\"b\":2},{\"c\":3}]"));
        // The trace stops at b: no end events are fired for the record and the root array that
        // were open when the handler threw.
        QCOMPARE(tracer.trace,
            (QStringList { "N() 1 3 1", "N() 2 3 1", "a 2 3 1", "E() 2 3 1", "N() 2 3 2", "b 2 3 2" }));
        VerifyIdle(parser);
    }

    // A walk that failed, by its text or by a handler, leaves nothing of it in the next walk.
    void walkAfterAFailedWalkIsWhole()
    {
        TJSONParser parser;
        QStringList values;
        bool fail = false;
        parser.OnNewJSONValue = [&](const QString& name, QString&& value) {
            if (fail && name == QLatin1String("b"))
                throw std::runtime_error("handler failed");
            values << name + u'=' + value;
        };
        // The first record is complete and the text breaks off in the second, yet not even a=one
        // may arrive.
        QVERIFY_THROWS_EXCEPTION(JSONParseError, parser.ProcessJSONBytes("[{\"a\":\"one\"},{\"b\":\"tw"));
        QVERIFY(values.isEmpty());
        VerifyIdle(parser);
        fail = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            parser.ProcessJSONBytes("[{\"a\":\"one\"},{\"b\":\"two\"},{\"c\":\"three\"}]"));
        QCOMPARE(values, (QStringList { "a=one" }));
        VerifyIdle(parser);
        fail = false;
        values.clear();
        // The keys come back in another order, with new values and a number under b, so anything
        // kept from the failed walks would show up as a wrong pair.
        parser.ProcessJSONBytes("[{\"b\":\"four\"},{\"a\":\"five\",\"b\":6}]");
        QCOMPARE(values, (QStringList { "b=four", "a=five", "b=6" }));
        VerifyIdle(parser);
    }

    void unassignedEventsAreSkipped()
    {
        TJSONParser parser;
        QStringList values;
        parser.OnNewJSONValue
            = [&](const QString& name, const QString& value) { values << name + '=' + value; };
        // The begin and end handlers stay unassigned while the walk passes the root array and two
        // objects, and the values must still arrive.
        parser.ProcessJSONString("[{\"a\":\"1\"},{\"a\":\"2\"}]");
        QCOMPARE(values, (QStringList { "a=1", "a=2" }));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(JSONParserTest)
#include "tst_jsonparser.moc"
