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

bool IsCentre(const SampleContext& context, const QString& guid)
{
    return guid.compare(
               ServiceConfig(context).value(QLatin1String("centreGuid")).toString(), Qt::CaseInsensitive)
        == 0;
}

// Identifiers and names from the path enter file names only when they are plain.
bool IsPlainName(const QString& text)
{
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
            const QByteArray reply = ReadData(context, account.value(QLatin1String("reply")).toString());
            const bool mayCreate
                = QJsonDocument::fromJson(reply).object().value(QLatin1String("AllowCalendarAPI"))
                == QLatin1String("YES");
            QMutexLocker lock(&context.store->mutex);
            context.store->mayCreateEntries = mayCreate;
            return Json(reply);
        }
    }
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
constexpr char MembersFile[] = "members.json";
constexpr char CentreRecordsFile[] = "centrerecords.json";
constexpr char PBsFile[] = "pbs.json";
constexpr char EventsFile[] = "events.json";

SampleResponse EntryList(const SampleContext& context, const ReceivedRequest&, const Args& args)
{
    const QString guid = args.value(0).toLower();
    if (!IsPlainName(guid))
        return Json("[]");
    const QByteArray body = ReadData(context, QStringLiteral("entries/%1.json").arg(guid));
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
    QMutexLocker lock(&context.store->mutex);
    QByteArray reply = "[";
    for (const QJsonValue& v : results) {
        const QJsonObject result = v.toObject().value(QLatin1String("memberResult")).toObject();
        QString entry = result.value(QLatin1String("eventResultGuid")).toString();
        if (entry.isEmpty()) {
            if (!context.store->mayCreateEntries)
                continue;
            entry = QStringLiteral("e5a70000-0000-4000-8000-%1")
                        .arg(context.nextEntryNumber->fetch_add(1), 12, 10, QLatin1Char('0'));
        }
        context.store->results.insert(entry.toLower(), result);
        QJsonObject answer;
        answer.insert(QLatin1String("memberGuid"), result.value(QLatin1String("memberGuid")));
        answer.insert(QLatin1String("eventGuid"), result.value(QLatin1String("eventGuid")));
        answer.insert(QLatin1String("eventResultGuid"), entry);
        if (reply.size() > 1)
            reply += ',';
        reply += QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    reply += ']';
    return Json(reply);
}

SampleResponse UsageRecord(const SampleContext&, const ReceivedRequest& request, const Args&)
{
    if (!QJsonDocument::fromJson(request.body).isObject())
        return Json(R"({"Message":"The request is invalid."})", 400);
    return Json("true");
}

// A member's picture: noise seeded by the name, so every member gets a different PNG well over 1000 bytes.
SampleResponse Portrait(const SampleContext&, const ReceivedRequest&, const Args& args)
{
    QString name = args.value(0);
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        name.chop(4);
    if (!IsPlainName(name))
        return NotFound();
    QImage image(64, 64, QImage::Format_RGB32);
    quint32 seed = qHash(name) | 1u;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    SampleResponse r;
    r.contentType = "image/png";
    QBuffer buffer(&r.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return r;
}

struct Route {
    const char* method;
    const char* pattern; // "{}" matches one segment
    Handler handler;
};

// The service's endpoints, below the base address.
const Route routes[] = {
    { "POST", "user/getusereventaccess/", SignIn },
    { "GET", "eventtype/getalleventtypes/", EventTypes },
    { "GET", "memberlist/getmemberlist/{}/", CentreList<MembersFile> },
    { "GET", "centrerecordlist/GetCentreRecordList/{}", CentreList<CentreRecordsFile> },
    { "GET", "pblist/getpblist/{}", CentreList<PBsFile> },
    { "GET", "events/geteventsforcentre/{}/{}/", CentreList<EventsFile> },
    { "GET", "events/geteventresultsbyevent/{}", EntryList },
    { "POST", "events/posteventresult/", ResultUpload },
    { "POST", "hardwareinfo/posthardwareinfo/", UsageRecord },
    { "GET", "portraits/{}", Portrait },
    { "GET", "help/", AnswerHelpPage },
    { "GET", "help/{}", AnswerHelpPage },
};

// Segments compare without regard to case and a trailing "/" is optional, as on the real service.
bool Match(const QString& pattern, const QString& path, Args& args)
{
    QStringList want = pattern.split(QLatin1Char('/'));
    QStringList got = path.split(QLatin1Char('/'));
    if (want.last().isEmpty())
        want.removeLast();
    if (got.last().isEmpty())
        got.removeLast();
    if (want.size() != got.size())
        return false;
    args.clear();
    for (int i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("{}")) {
            if (got[i].isEmpty())
                return false;
            args << got[i];
        } else if (want[i].compare(got[i], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}
} // namespace

SampleResponse AnswerRequest(const SampleContext& context, const ReceivedRequest& request)
{
    bool pathKnown = false;
    Args args;
    for (const Route& route : routes) {
        if (!Match(QLatin1String(route.pattern), request.path, args))
            continue;
        pathKnown = true;
        if (request.method == route.method)
            return route.handler(context, request, args);
    }
    if (pathKnown)
        return Json(R"({"Message":"The requested resource does not support this method."})", 405);
    return NotFound();
}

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
