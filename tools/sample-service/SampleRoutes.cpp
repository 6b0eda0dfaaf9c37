/*
 * Turns one parsed request into one response by way of a table of routes. AnswerRequest finds the
 * route by path and method, checks a post's content type and the exact layout of its body, and
 * then calls the handler with the path segments that stood at "{}". Handlers answer mostly from
 * files in the data folder, which are read anew for each request, so edits to them show without a
 * restart. Sign-in and result upload share the context's store and take its mutex, as the service
 * reads the results from other threads.
 */
#include "tools/sample-service/SampleRoutes.h"

#include "tools/sample-service/HelpPages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace {
using Args = QStringList;
using Handler = SampleResponse (*)(const SampleContext&, const ReceivedRequest&, const Args&);

// A file that is absent or cannot be opened gives an empty array, the same as an empty file;
// callers that need valid JSON have to handle that themselves.
QByteArray ReadData(const SampleContext& context, const QString& name)
{
    QFile file(QDir(context.dataFolder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SampleResponse Json(QByteArray body, int status = 200)
{
    SampleResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

SampleResponse NotFound()
{
    return Json(R"({"Message":"No HTTP resource was found that matches the request URI."})", 404);
}

// service.json: the centre and the accounts of the sample data.
QJsonObject ServiceConfig(const SampleContext& context)
{
    return QJsonDocument::fromJson(ReadData(context, QStringLiteral("service.json"))).object();
}

// Compared without regard to letter case, since the identifier comes from the request path as the
// client wrote it.
bool IsCentre(const SampleContext& context, const QString& guid)
{
    return guid.compare(
               ServiceConfig(context).value(QLatin1String("centreGuid")).toString(), Qt::CaseInsensitive)
        == 0;
}

// Identifiers and names from the path enter file names only when they are plain.
bool IsPlainName(const QString& text)
{
    // No dot, slash or backslash can pass, so a name cannot climb out of its folder; an empty name
    // and one over 64 characters fail too.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return plain.match(text).hasMatch();
}

SampleResponse SignIn(const SampleContext& context, const ReceivedRequest& request, const Args&)
{
    const QMap<QString, QString> form = request.Form();
    const QJsonArray accounts = ServiceConfig(context).value(QLatin1String("accounts")).toArray();
    for (const QJsonValue& v : accounts) {
        const QJsonObject account = v.toObject();
        if (account.value(QLatin1String("username")).toString() == form.value(QStringLiteral("username"))
            && account.value(QLatin1String("password")).toString()
                == form.value(QStringLiteral("password"))) {
            // The account names the file that holds its reply, and that file is sent back
            // unchanged.
            const QByteArray reply = ReadData(context, account.value(QLatin1String("reply")).toString());
            const bool mayCreate
                = QJsonDocument::fromJson(reply).object().value(QLatin1String("AllowCalendarAPI"))
                == QLatin1String("YES");
            // Locked after the file has been read, which keeps the lock short. The permission
            // belongs to the whole store, not to a session, so a later sign-in with another
            // account changes it for all uploads that follow.
            QMutexLocker lock(&context.store->mutex);
            context.store->mayCreateEntries = mayCreate;
            return Json(reply);
        }
    }
    // Wrong credentials are answered with status 200 and a JSON string in place of the object, so
    // the client has to look at the body to tell the two apart.
    return Json("\"Please check credentials\"");
}

SampleResponse EventTypes(const SampleContext& context, const ReceivedRequest&, const Args&)
{
    return Json(ReadData(context, QStringLiteral("eventtypes.json")));
}

// A list of the centre's: the file's content for the sample centre, an empty list for any other.
template <const char* File>
SampleResponse CentreList(const SampleContext& context, const ReceivedRequest&, const Args& args)
{
    if (!IsCentre(context, args.value(0)))
        return Json("[]");
    QByteArray body = ReadData(context, QLatin1String(File));
    // Portrait addresses point back at this service, whatever its port.
    body.replace("$BASE$", context.baseAddress.toUtf8());
    return Json(body);
}
// Named arrays because a string literal cannot be a template argument; each one makes its own
// CentreList handler for the route table.
constexpr char MembersFile[] = "members.json";
constexpr char CentreRecordsFile[] = "centrerecords.json";
constexpr char PBsFile[] = "pbs.json";
constexpr char EventsFile[] = "events.json";

SampleResponse EntryList(const SampleContext& context, const ReceivedRequest&, const Args& args)
{
    // Lower case, because the entry files are looked up by lower-case identifier whatever the path
    // used.
    const QString guid = args.value(0).toLower();
    if (!IsPlainName(guid))
        return Json("[]");
    const QByteArray body = ReadData(context, QStringLiteral("entries/%1.json").arg(guid));
    // An event without a file, or with an empty one, has no entries; the client still gets valid
    // JSON.
    return Json(body.isEmpty() ? QByteArray("[]") : body);
}

// Stores each posted result under its entry identifier and answers with the entry's identifiers. A result
// without one gets a new identifier only when the account that signed in last may create entries;
// otherwise it is neither stored nor answered.
SampleResponse ResultUpload(const SampleContext& context, const ReceivedRequest& request, const Args&)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Json(R"({"Message":"The request is invalid."})", 400);
    const QJsonArray results = doc.object()
                                   .value(QLatin1String("resultList"))
                                   .toObject()
                                   .value(QLatin1String("resultObjectData"))
                                   .toArray();
    // Held for the whole batch, so a reader of the store sees either none of its results or all of
    // them.
    QMutexLocker lock(&context.store->mutex);
    QByteArray reply = "[";
    for (const QJsonValue& v : results) {
        const QJsonObject result = v.toObject().value(QLatin1String("memberResult")).toObject();
        QString entry = result.value(QLatin1String("eventResultGuid")).toString();
        if (entry.isEmpty()) {
            if (!context.store->mayCreateEntries)
                continue;
            // The number is padded to 12 digits, the length of an identifier's last group: entry 1
            // becomes e5a70000-0000-4000-8000-000000000001.
            entry = QStringLiteral("e5a70000-0000-4000-8000-%1")
                        .arg(context.nextEntryNumber->fetch_add(1), 12, 10, QLatin1Char('0'));
        }
        // The key is lower case to match the lookup in SampleService::StoredResult; the answer
        // below returns the identifier in the case it was sent.
        context.store->results.insert(entry.toLower(), result);
        QJsonObject answer;
        answer.insert(QLatin1String("memberGuid"), result.value(QLatin1String("memberGuid")));
        answer.insert(QLatin1String("eventGuid"), result.value(QLatin1String("eventGuid")));
        answer.insert(QLatin1String("eventResultGuid"), entry);
        // Tests the reply's length and not the loop position, because skipped results add nothing:
        // when the first of two is skipped, the second must not start with a comma.
        if (reply.size() > 1)
            reply += ',';
        reply += QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    reply += ']';
    return Json(reply);
}

// Checks the record and confirms it, but keeps nothing in the store.
SampleResponse UsageRecord(const SampleContext&, const ReceivedRequest& request, const Args&)
{
    if (!QJsonDocument::fromJson(request.body).isObject())
        return Json(R"({"Message":"The request is invalid."})", 400);
    return Json("true");
}

// A member's picture: noise seeded by the name, so every member gets a different PNG well over 1000 bytes.
SampleResponse Portrait(const SampleContext&, const ReceivedRequest&, const Args& args)
{
    // The suffix goes first because IsPlainName accepts no dot; "abc.png" and "abc" therefore give
    // the same picture.
    QString name = args.value(0);
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        name.chop(4);
    if (!IsPlainName(name))
        return NotFound();
    QImage image(64, 64, QImage::Format_RGB32);
    quint32 seed = qHash(name) | 1u;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential generator; unsigned arithmetic wraps at 32 bits, which is well
            // defined.
            seed = seed * 1664525u + 1013904223u;
            // The lowest bits of such a generator repeat after few steps, so they are shifted out;
            // the 24 bits left fill red, green and blue below the opaque alpha byte.
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    SampleResponse r;
    r.contentType = "image/png";
    QBuffer buffer(&r.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return r;
}

// The layouts the service takes, as the client writes them: keys in this order, a space after each ":",
// none after ",". %S is a JSON string, %W a whole number, %D a decimal number.
QRegularExpression Layout(const QString& pattern)
{
    // Either a character that needs no escape or one whole JSON escape, so a quote inside a value
    // has to be written as \" and a raw control character fails.
    static const QString string = QStringLiteral(R"("(?:[^"\\\x00-\x1f]|\\["\\/bfnrt]|\\u[0-9A-Fa-f]{4})*")");
    static const QRegularExpression token(QStringLiteral("%[SWD]"));
    QString regex = QStringLiteral("^");
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : token.globalMatch(pattern)) {
        // Text between the tokens is escaped, so braces, brackets and dots of the pattern match
        // literally and carry no regex meaning.
        regex += QRegularExpression::escape(pattern.mid(at, m.capturedStart() - at));
        const QChar kind = m.captured().at(1);
        // %W takes 0 and 17 but not 017 or -3; %D also takes -1.5, but neither .5 nor 2. with
        // nothing after the point.
        regex += kind == QLatin1Char('S') ? string
            : kind == QLatin1Char('W')    ? QStringLiteral("(?:0|[1-9][0-9]*)")
                                          : QStringLiteral("-?(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?");
        at = m.capturedEnd();
    }
    // Adds the text after the last token and anchors the end, so a body with anything beyond the
    // layout fails.
    return QRegularExpression(regex + QRegularExpression::escape(pattern.mid(at)) + QLatin1Char('$'));
}

// Splits the body into the part up to the opening bracket, the entries, and the closing "]}}", and
// checks each on its own. An empty list of entries passes.
bool UploadLayoutHolds(const QByteArray& body)
{
    static const QString entry = QStringLiteral(
        R"({"memberResult": {"memberNumber": %W,"memberGuid": %S,"eventGuid": %S,"eventResultGuid": %S,)"
        R"("heatType": %S,"position": %W,"result": %D,"isPb": %S,"isCr": %S,"eventStatus": %S,"eventdate": %S,)"
        R"("eventTypeGuid": %S,"raceInfo": {"raceNumber": %S,"racePlace": %W,"laneNumber": %W,"timingType": %S,)"
        R"("raceTime": %S,"heatNumber": %S,"comments": %S,"location": %S}}})");
    static const QRegularExpression head = Layout(
        QStringLiteral(R"({"centreGuid": %S,"recalcPositions": %S,"resultList": {"resultObjectData": [)"));
    static const QRegularExpression one = Layout(entry);
    // The entries are checked one by one, so a long batch costs no deep backtracking.
    const QString text = QString::fromUtf8(body);
    // The searched text is 21 characters long, so open points just past the bracket. When it is
    // missing, indexOf gives -1 and open becomes 20, which the test for less than 21 catches.
    const qsizetype open = text.indexOf(QLatin1String("\"resultObjectData\": [")) + 21;
    if (open < 21 || !head.match(text.left(open)).hasMatch() || !text.endsWith(QLatin1String("]}}")))
        return false;
    // The head layout takes any string here, so the two permitted values are checked separately.
    if (!text.contains(QLatin1String("\"recalcPositions\": \"NO\""))
        && !text.contains(QLatin1String("\"recalcPositions\": \"YES\"")))
        return false;
    // Leaves out the three closing characters "]}}", so rest holds the entries and the commas
    // between them.
    QStringView rest = QStringView(text).mid(open, text.size() - open - 3);
    while (!rest.isEmpty()) {
        // An entry ends at "}}}" outside strings; the layout match then checks it whole.
        qsizetype end = rest.indexOf(QLatin1String("}}}"));
        // A comment may itself contain "}}}". The piece up to there does not match as an entry, so
        // the search moves on to the next "}}}"; if none is left, the body is refused.
        while (end >= 0 && !one.match(rest.left(end + 3).toString()).hasMatch())
            end = rest.indexOf(QLatin1String("}}}"), end + 1);
        if (end < 0)
            return false;
        rest = rest.mid(end + 3);
        if (!rest.isEmpty()) {
            // Another entry has to follow the comma; a lone comma at the end is refused.
            if (!rest.startsWith(QLatin1Char(',')) || rest.size() == 1)
                return false;
            rest = rest.mid(1);
        }
    }
    return true;
}

bool UsageLayoutHolds(const QByteArray& body)
{
    static const QRegularExpression layout = Layout(QStringLiteral(
        R"({"CentreGuid": %S,"Date": %S,"Time": %S,"Location": %S,"Version": %S,"Rating": %D,"Description": %S})"));
    return layout.match(QString::fromUtf8(body)).hasMatch();
}

bool SignInLayoutHolds(const QByteArray& body)
{
    // Exactly these two fields in this order. Either value may be empty, but a further "&" fails
    // because the values cannot contain one.
    static const QRegularExpression layout(QStringLiteral("^username=[^&]*&password=[^&]*$"));
    return layout.match(QString::fromLatin1(body)).hasMatch();
}

// One row of the table. The last two members stay null for routes whose requests are not checked
// before the handler runs.
struct Route {
    const char* method;
    const char* pattern; // "{}" matches one segment
    Handler handler;
    const char* contentType = nullptr; // of a post's body
    bool (*layoutHolds)(const QByteArray&) = nullptr;
};

// The service's endpoints, below the base address.
const Route routes[] = {
    { "POST", "user/getusereventaccess/", SignIn, "application/x-www-form-urlencoded", SignInLayoutHolds },
    { "GET", "eventtype/getalleventtypes/", EventTypes },
    { "GET", "memberlist/getmemberlist/{}/", CentreList<MembersFile> },
    { "GET", "centrerecordlist/GetCentreRecordList/{}", CentreList<CentreRecordsFile> },
    { "GET", "pblist/getpblist/{}", CentreList<PBsFile> },
    { "GET", "events/geteventsforcentre/{}/{}/", CentreList<EventsFile> },
    { "GET", "events/geteventresultsbyevent/{}", EntryList },
    { "POST", "events/posteventresult/", ResultUpload, "application/json", UploadLayoutHolds },
    { "POST", "hardwareinfo/posthardwareinfo/", UsageRecord, "application/json", UsageLayoutHolds },
    { "GET", "portraits/{}", Portrait },
    { "GET", "help/", AnswerHelpPage },
    { "GET", "help/{}", AnswerHelpPage },
};

// Exact, as the client must send them: letter case and the trailing "/" as the route has them.
bool Match(const QString& pattern, const QString& path, Args& args)
{
    // A trailing "/" yields an empty last segment, so "help/" has two segments and "help" has one,
    // and the two never match each other.
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList got = path.split(QLatin1Char('/'));
    if (want.size() != got.size())
        return false;
    args.clear();
    for (int i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("{}")) {
            // "{}" needs text: "help/" therefore matches the route without a capture and not
            // "help/{}". After a false result args may hold leftovers and must not be used.
            if (got[i].isEmpty())
                return false;
            args << got[i];
        } else if (want[i] != got[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

// The checks run from the path to the method, the content type and the layout, and the first
// failure decides the status, so a handler sees a post only when its body has the expected form.
SampleResponse AnswerRequest(const SampleContext& context, const ReceivedRequest& request)
{
    bool pathKnown = false;
    Args args;
    for (const Route& route : routes) {
        if (!Match(QLatin1String(route.pattern), request.path, args))
            continue;
        pathKnown = true;
        // Goes on searching, since a later row may serve the same path with another method.
        if (request.method != route.method)
            continue;
        // An exact comparison: "application/json; charset=utf-8" is refused where the table says
        // "application/json".
        if (route.contentType && request.headers.value("content-type") != route.contentType)
            return Json(R"({"Message":"The request's content type is not supported."})", 400);
        if (route.layoutHolds && !route.layoutHolds(request.body))
            return Json(R"({"Message":"The request is invalid."})", 400);
        return route.handler(context, request, args);
    }
    // A known path with the wrong method gives 405, an unknown path 404.
    if (pathKnown)
        return Json(R"({"Message":"The requested resource does not support this method."})", 405);
    return NotFound();
}

// Also covers statuses that no route here produces, such as 500 or 503, since a scripted fault can
// set them. Others, like the 307 of a scripted redirect, go out with "Status".
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
