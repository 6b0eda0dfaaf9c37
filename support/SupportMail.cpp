/*
 * Mails the archive as uuencoded text inside a plain message, sent over SMTP with libcurl on a
 * worker thread. Send checks the typed addresses and fills the members the worker reads;
 * MailThreadRun builds the whole message in memory and hands it to libcurl, which calls back for
 * the bytes and for progress. Each outcome ends as text in mailResult, which MailThreadTerminate
 * shows before it emits Finished. A stop request reaches a running transfer through the progress
 * callback.
 */
#include "support/SupportMail.h"

#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "platform/Prompts.h"
#include "support/SupportNetwork.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <curl/curl.h>

#include <mutex>

namespace {
// Header text never carries a line break, and text that is not ASCII travels as an encoded word.
QByteArray HeaderText(QString text)
{
    // A line break in a centre or file name would otherwise end the header and start a new one.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool ascii = true;
    // Printable ASCII only, 0x20 to 0x7e; a tab is enough to have the text encoded.
    for (QChar c : text)
        ascii &= c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    // For example "Zoë" is 5a 6f c3 ab in UTF-8 and becomes =?UTF-8?B?Wm/Dqw==?=.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray SmtpDate(const QDateTime& now)
{
    // RFC 5322 wants English names whatever the system's language.
    static const char* const days[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // In minutes, with the sign written separately so that the remainder is not negative: -12600 s
    // gives -210, written as "-", "03" and "30".
    const int offset = now.offsetFromUtc() / 60;
    // Qt counts weekdays from 1 for Monday and months from 1, hence the minus one in both lookups.
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(days[now.date().dayOfWeek() - 1]))
        .arg(now.date().day())
        .arg(QLatin1String(months[now.date().month() - 1]))
        .arg(now.date().year())
        .arg(now.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// Takes 0 to 63. Zero would be a blank, which mail systems may strip at the end of a line, so it
// is written as a backquote; 1 gives "!" and 63 gives "_".
char UUChar(int sixBits)
{
    return sixBits ? char(32 + sixBits) : '`';
}

// The message and how far libcurl has read it; it must stay in place until the transfer ends.
struct Upload {
    QByteArray message;
    qsizetype sent = 0;
};

// The reason a send failed, in the official's words.
QString MailFailureReason(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("the mail server's name was not found; check the internet connection");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("the mail server could not be reached");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("the mail server refused the support account");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("the mail server offers no secure connection");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("the mail server's certificate could not be verified");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("the connection to the mail server was lost");
    // A timeout does not arrive here, because MailThreadRun gives it its own text.
    default:
        return QStringLiteral("the mail server refused it");
    }
}

size_t ReadMessage(char* buffer, size_t size, size_t count, void* data)
{
    auto* upload = static_cast<Upload*>(data);
    // Copies no more than the buffer holds or the message has left. With a 16384-byte buffer, a
    // message of 40000 bytes goes out as 16384, 16384 and 7232; a further call returns 0, which
    // means the end to libcurl.
    const qsizetype n = qMin(qsizetype(size * count), upload->message.size() - upload->sent);
    memcpy(buffer, upload->message.constData() + upload->sent, size_t(n));
    upload->sent += n;
    return size_t(n);
}

struct Progress {
    WorkerThread* thread;
    SupportMail* mail;
    // Starts at -1 so that a first count of 0 is reported as well.
    curl_off_t reported = -1;
};

int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* progress = static_cast<Progress*>(data);
    // A value other than 0 makes libcurl abort the transfer.
    if (progress->thread->StopRequested())
        return 1;
    // libcurl also calls when nothing has moved, so only a changed count is passed to the
    // interface thread's side through Synchronize. A total of 0 means the size is not known yet.
    if (uploadTotal > 0 && uploaded != progress->reported) {
        progress->reported = uploaded;
        SupportMail* mail = progress->mail;
        progress->thread->Synchronize(
            [mail, uploaded, uploadTotal] { emit mail->WorkProgress(uploaded, uploadTotal); });
    }
    return 0;
}
} // namespace

SupportMail::SupportMail(QObject* parent)
    : QObject(parent)
    , MailThread(new WorkerThread(this))
{
    MailThread->OnTerminate([this] { MailThreadTerminate(); });
    static std::once_flag curlReady;
    // libcurl's global setup has to be done once in the process, before the first handle is made;
    // here it precedes any worker's start.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SupportMail::~SupportMail()
{
    Stop();
}

void SupportMail::Stop()
{
    // OnProgress sees this request at its next call and ends the transfer; only then can Wait
    // return.
    MailThread->RequestStop();
    MailThread->Wait();
}

QStringList SupportMail::Recipients(const QString& typed, QString* refused)
{
    QStringList addresses;
    // One bad part refuses the whole list, so nobody is left out unnoticed. An empty input or a
    // trailing comma gives an empty part, which is refused too, so an empty result always means
    // refusal.
    for (const QString& part : typed.split(QLatin1Char(','))) {
        const QString address = part.trimmed();
        bool plain = !address.isEmpty() && address.contains(QLatin1Char('@'));
        // MailThreadRun puts its own angle brackets around each address, and blanks or control
        // characters would break the SMTP command.
        for (QChar c : address)
            plain &= !c.isSpace() && c.category() != QChar::Other_Control && c != QLatin1Char('<')
                && c != QLatin1Char('>');
        if (!plain) {
            if (refused)
                *refused = address;
            return {};
        }
        addresses.append(address);
    }
    return addresses;
}

QByteArray SupportMail::UUEncode(const QString& fileName, const QByteArray& bytes)
{
    QByteArray out = "begin 644 " + HeaderText(fileName) + "\r\n";
    // Read as unsigned, because a plain char may be negative from 0x80 up and would spoil the
    // shifts below.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Up to 45 bytes make one line: a length character, then four characters for every three
    // bytes. A full line starts with "M" (32 + 45 = 77) and has 60 characters after it.
    for (qsizetype line = 0; line < bytes.size(); line += 45) {
        const int n = int(qMin<qsizetype>(45, bytes.size() - line));
        out += UUChar(n);
        for (int i = 0; i < n; i += 3) {
            const unsigned b0 = data[line + i];
            // Missing bytes of the last group count as zero, and the length character tells the
            // reader to ignore them. The single byte 0x41 gives the line "!00``".
            const unsigned b1 = i + 1 < n ? data[line + i + 1] : 0;
            const unsigned b2 = i + 2 < n ? data[line + i + 2] : 0;
            out += UUChar(int(b0 >> 2));
            // The mask drops the bits that already went into the previous character.
            out += UUChar(int(((b0 << 4) | (b1 >> 4)) & 0x3f));
            out += UUChar(int(((b1 << 2) | (b2 >> 6)) & 0x3f));
            out += UUChar(int(b2 & 0x3f));
        }
        out += "\r\n";
    }
    // A line of length zero closes the data; empty input gives only the begin line and this
    // ending.
    return out + "`\r\nend\r\n";
}

QByteArray SupportMail::Message(const QString& sender, const QStringList& recipients, const QString& centre,
    const QString& fileName, const QByteArray& archive, const QDateTime& now)
{
    const QString subject = QStringLiteral("Backup of ") + centre + QStringLiteral("'s files");
    QByteArray text = "From: " + HeaderText(sender) + "\r\n";
    text += "To: " + HeaderText(recipients.join(QStringLiteral(", "))) + "\r\n";
    text += "Subject: " + HeaderText(subject) + "\r\n";
    text += "Date: " + SmtpDate(now) + "\r\n";
    text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@ardenta>\r\n";
    text += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
            "8bit\r\n";
    // The body repeats the subject but stays plain UTF-8, as the headers above declare; encoded
    // words belong in headers only.
    QString body = subject;
    body.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The empty line after the headers is what separates them from the body.
    return text + "\r\n" + body.toUtf8() + "\r\n\r\n" + UUEncode(fileName, archive);
}

bool SupportMail::Send(const QString& typed, const QString& path, const QString& centreName)
{
    Q_ASSERT(!Busy());
    mailResult.clear();
    QString refused;
    recipients = Recipients(typed, &refused);
    // Reported before the worker starts, so a refused address leads to no Finished signal.
    if (recipients.isEmpty()) {
        Prompts::ShowMessage(QStringLiteral("Not an e-mail address: ") + refused);
        return false;
    }
    // Kept as typed for the success text, while recipients holds the separated addresses.
    typedAddress = typed;
    zipPath = path;
    centre = centreName;
    MailThread->Run([this](WorkerThread& thread) { MailThreadRun(thread); });
    return true;
}

void SupportMail::MailThreadRun(WorkerThread& thread)
{
    const InstallSettings& settings = InstallSettings::Current();
    QFile file(zipPath);
    // Each early return leaves its reason in mailResult, since the message has to be shown by
    // MailThreadTerminate and not from this thread.
    if (!file.open(QIODevice::ReadOnly)) {
        mailResult = SupportNetwork::NotSentText(
            QStringLiteral("the backup file could not be read"), file.errorString());
        return;
    }
    // The built-in host is a name reserved never to resolve: the installation has no mail server of its own.
    if (settings.smtpHost.isEmpty()
        || settings.smtpHost.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive)) {
        mailResult = SupportNetwork::NotSentText(QStringLiteral("no mail server is set up for this program"),
            QStringLiteral("The installation setting smtpHost is \"%1\"").arg(settings.smtpHost));
        return;
    }
    Upload upload { Message(settings.mailSender, recipients, centre, QFileInfo(zipPath).fileName(),
                        file.readAll(), Clock::Now()),
        0 };
    file.close();

    CURL* curl = curl_easy_init();
    if (!curl) {
        mailResult = SupportNetwork::NotSentText(QStringLiteral("the mail client could not start"),
            QStringLiteral("Could not start the mail client"));
        return;
    }
    // 587 is the standard port for mail submission, where a connection starts plain and is then
    // upgraded to TLS.
    const QString port = settings.smtpPort.isEmpty() ? QStringLiteral("587") : settings.smtpPort;
    const QByteArray url = "smtp://" + settings.smtpHost.toUtf8() + ':' + port.toUtf8();
    const QByteArray user = settings.mailUser.toUtf8();
    const QByteArray password = settings.mailPassword.toUtf8();
    const QByteArray from = '<' + settings.mailSender.toUtf8() + '>';
    const QByteArray caFile = QFile::encodeName(settings.supportCaFile);
    curl_slist* rcpt = nullptr;
    for (const QString& address : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + address.toUtf8() + '>').constData());
    // Zeroed so that its first byte shows later whether libcurl wrote a detailed text.
    char error[CURL_ERROR_SIZE] = {};
    Progress progress { &thread, this };

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The upgrade to TLS is required, not just tried: without it the transfer fails before the
    // password is sent.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl check that the certificate was issued for this host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        // Our CA file beside the system's directory of CAs, which OpenSSL consults as well.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Gives libcurl the total size, without which OnProgress would have no total to report.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.message.size()));
    // Progress calls are off by default; without this line OnProgress would not run and Stop would
    // not interrupt a send.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for its timeouts, which is not suitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // 30 s without a byte either way ends the send; a transfer that moves is never cut.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(inactivitySeconds));

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Freed after the handle, which refers to the list until it is cleaned up.
    curl_slist_free_all(rcpt);
    // An abort through OnProgress matches none of these branches, because StopRequested is then
    // true, so mailResult stays empty and no message appears. Otherwise libcurl's detailed text is
    // preferred and its general one is the fallback.
    if (code == CURLE_OK)
        mailResult = QStringLiteral("All files emailed to ") + typedAddress;
    else if (code == CURLE_OPERATION_TIMEDOUT)
        mailResult = SupportNetwork::NotSentText(QStringLiteral("the mail server stopped answering"),
            QStringLiteral("Nothing was received from the mail server for %1 s").arg(inactivitySeconds));
    else if (!thread.StopRequested())
        mailResult = SupportNetwork::NotSentText(
            MailFailureReason(code), QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
}

void SupportMail::MailThreadTerminate()
{
    if (!mailResult.isEmpty())
        Prompts::ShowMessage(mailResult);
    // Listeners get this after a stopped or failed send as well as after a successful one.
    emit Finished();
}
