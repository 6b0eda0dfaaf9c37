/*
 * Plays the server side of an SMTP dialogue for tests, keeps what the client sent and breaks the
 * dialogue at the points the script names. Start hands the peer a factory for an SmtpServer, which
 * gives each accepted socket its own Session. Incoming bytes go through Serve, which cuts them
 * into lines and takes each as mail text, a login answer or a command for Command. The records
 * land in the FakeSmtpServer under its mutex, and its getters copy them out under the same mutex.
 */
#include "tests/support/FakeSmtpServer.h"

#include <QFile>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {
// One connection's state between reads. The buffer keeps an unfinished line, so a line split over
// two packets is joined before it is handled.
struct Session {
    QByteArray buffer;
    bool data = false;
    QByteArray message;
    int loginStep = 0; // AUTH LOGIN: 1 waits for the user, 2 for the password
    bool finalPending = false;
};
} // namespace

class SmtpServer : public QTcpServer {
public:
    SmtpServer(FakeSmtpServer& owner, const QSslConfiguration& tls)
        : owner(owner)
        , tls(tls)
    {
        idle.setSingleShot(true);
        idle.setInterval(60000);
        // Ends the thread's event loop after 60 seconds without a read; Serve restarts the
        // countdown each time it takes in bytes.
        connect(&idle, &QTimer::timeout, this, [] { QThread::currentThread()->quit(); });
        idle.start();
        release.setInterval(10);
        // Release only sets a flag, so it is polled here every 10 ms and the held replies are
        // written on the thread the sockets live on.
        connect(&release, &QTimer::timeout, this, [this] {
            if (!this->owner.released)
                return;
            for (auto it = sessions.begin(); it != sessions.end(); ++it)
                if (it->finalPending) {
                    it->finalPending = false;
                    it.key()->write("250 OK queued\r\n");
                }
        });
        release.start();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSslConfiguration(tls);
        sessions.insert(socket, {});
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { Serve(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            sessions.remove(socket);
            // The socket is still emitting its signal here, so it must not be deleted directly.
            socket->deleteLater();
        });
        socket->write("220 fake.test ESMTP\r\n");
    }

private:
    void Record(const QByteArray& line)
    {
        QMutexLocker lock(&owner.mutex);
        owner.transcript.append(QString::fromLatin1(line));
    }

    void Serve(QSslSocket* socket)
    {
        // This reference points into the hash, and the disconnected handler removes the entry.
        // Closing the socket can run that handler at once, so the code below returns after a close
        // without touching s again.
        Session& s = sessions[socket];
        if (s.data && owner.script.stopReadingInData)
            return;
        s.buffer += socket->readAll();
        idle.start();
        for (;;) {
            // Repeated inside the loop because a DATA command handled in this same pass may just
            // have switched the session to mail text.
            if (s.data && owner.script.stopReadingInData)
                return;
            const qsizetype end = s.buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QByteArray line = s.buffer.left(end);
            s.buffer.remove(0, end + 2);
            if (s.data) {
                if (owner.script.dropInData) {
                    socket->abort();
                    return;
                }
                if (line == ".") {
                    s.data = false;
                    {
                        // Stored before the script's failures are played, so a message whose reply
                        // is dropped, cut or held still counts as received.
                        QMutexLocker lock(&owner.mutex);
                        owner.messages.append(s.message);
                    }
                    if (owner.script.dropAfterData) {
                        socket->abort();
                        return;
                    }
                    if (owner.script.cutReplyAfterData) {
                        socket->write("250 OK qu");
                        socket->flush();
                        socket->disconnectFromHost();
                        return;
                    }
                    // Once released, later messages are answered straight away instead of being
                    // held.
                    if (owner.script.stallInData && !owner.released) {
                        owner.inData = true;
                        s.finalPending = true;
                    } else {
                        socket->write("250 OK queued\r\n");
                    }
                } else {
                    // Undoes the sender's dot stuffing: "..a" is stored as ".a", while a lone "."
                    // has already ended the message above.
                    s.message += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                }
                continue;
            }
            if (s.loginStep > 0) {
                {
                    QMutexLocker lock(&owner.mutex);
                    owner.credentials += QByteArray::fromBase64(line) + '\n';
                }
                // Step 1 moves on to 2 and asks for the second answer; step 2 passes the test as
                // 2, ends the login and gives the verdict.
                if (s.loginStep++ == 1) {
                    socket->write("334 UGFzc3dvcmQ6\r\n");
                } else {
                    s.loginStep = 0;
                    socket->write(owner.script.rejectLogin
                            ? "535 5.7.8 Authentication credentials invalid\r\n"
                            : "235 2.7.0 Accepted\r\n");
                }
                continue;
            }
            Command(socket, s, line);
            // QUIT starts closing the socket, after which the session may be gone and further
            // buffered lines are not served.
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void Command(QSslSocket* socket, Session& s, const QByteArray& line)
    {
        const QByteArray verb = line.split(' ').value(0).toUpper();
        const SmtpScript& script = owner.script;
        if (verb == "AUTH") {
            const QList<QByteArray> words = line.split(' ');
            // Only the mechanism enters the transcript, so "AUTH PLAIN abc" is recorded as "AUTH
            // PLAIN"; the decoded answer goes to the credentials.
            Record("AUTH " + words.value(1));
            if (words.value(1).toUpper() == "PLAIN" && words.size() > 2) {
                {
                    QMutexLocker lock(&owner.mutex);
                    owner.credentials += QByteArray::fromBase64(words[2]) + '\n';
                }
                socket->write(script.rejectLogin ? "535 5.7.8 Authentication credentials invalid\r\n"
                                                 : "235 2.7.0 Accepted\r\n");
            } else if (words.value(1).toUpper() == "PLAIN") {
                // PLAIN without an initial response needs just one more line, so it starts at the
                // last login step and the next line brings the verdict.
                s.loginStep = 2;
                socket->write("334 \r\n");
            } else if (words.size() > 2) {
                {
                    QMutexLocker lock(&owner.mutex);
                    owner.credentials += QByteArray::fromBase64(words[2]) + '\n';
                }
                s.loginStep = 2;
                socket->write("334 UGFzc3dvcmQ6\r\n");
            } else {
                s.loginStep = 1;
                socket->write("334 VXNlcm5hbWU6\r\n");
            }
            return;
        }
        Record(line);
        if (verb == "EHLO") {
            QByteArray reply = "250-fake.test\r\n";
            if (script.offerStartTls && !socket->isEncrypted())
                reply += "250-STARTTLS\r\n";
            reply += "250-AUTH " + script.authMechanisms + "\r\n250 8BITMIME\r\n";
            socket->write(reply);
        } else if (verb == "STARTTLS" && script.offerStartTls && !socket->isEncrypted()) {
            // Written before encryption starts, because the client waits for this reply in plain
            // text before its handshake.
            socket->write("220 2.0.0 Ready to start TLS\r\n");
            socket->startServerEncryption();
        } else if (verb == "MAIL") {
            socket->write("250 OK\r\n");
        } else if (verb == "RCPT") {
            // An empty pattern is contained in any line, so without the first test an unset script
            // value would reject every recipient.
            const bool rejected = !script.rejectRecipient.isEmpty() && line.contains(script.rejectRecipient);
            socket->write(rejected ? "550 5.1.1 No such user\r\n" : "250 OK\r\n");
        } else if (verb == "DATA") {
            s.data = true;
            // A second mail on the same connection must not begin with the text of the first.
            s.message.clear();
            if (script.stopReadingInData) {
                // The socket's own buffer stays small, so the sender's side fills and stands still.
                socket->setReadBufferSize(4096);
                owner.inData = true;
            }
            socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 Bye\r\n");
            socket->disconnectFromHost();
        } else {
            socket->write("502 Command not implemented\r\n");
        }
    }

    FakeSmtpServer& owner;
    QSslConfiguration tls;
    QHash<QSslSocket*, Session> sessions;
    QTimer idle;
    QTimer release;
};

FakeSmtpServer::FakeSmtpServer(const TestCertificates& certificates, const SmtpScript& script)
    : certificates(certificates)
    , script(script)
{
}

bool FakeSmtpServer::Start()
{
    // Without a local certificate the start fails before anything listens; a port of 0 from the
    // peer is reported as failure too.
    const QSslConfiguration tls = certificates.ServerConfiguration();
    if (tls.localCertificate().isNull())
        return false;
    // The configuration is captured by value, but the server keeps a reference to this object,
    // which must outlive it.
    port = peer.Start([this, tls] { return new SmtpServer(*this, tls); });
    return port != 0;
}

QStringList FakeSmtpServer::Transcript() const
{
    QMutexLocker lock(&mutex);
    return transcript;
}

QList<QByteArray> FakeSmtpServer::Messages() const
{
    QMutexLocker lock(&mutex);
    return messages;
}

QByteArray FakeSmtpServer::Credentials() const
{
    QMutexLocker lock(&mutex);
    return credentials;
}

void FakeSmtpServer::Release()
{
    released = true;
}
