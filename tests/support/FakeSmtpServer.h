#pragma once
#include "tests/support/PeerThread.h"
#include "tests/support/TestCertificates.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <atomic>

class SmtpServer;

// What the fake mail server does differently from a well-behaved one.
struct SmtpScript {
    bool offerStartTls = true;
    QByteArray authMechanisms = "PLAIN LOGIN";
    bool rejectLogin = false; // 535 to the credentials
    QByteArray rejectRecipient; // 550 to RCPT TO with this address
    bool dropInData = false; // the connection closes once message text arrives
    bool stallInData = false; // the end of DATA is answered only after Release()
    // After the whole message arrived: the connection closes without an answer, or the answer is cut
    // short ("250 OK qu" and the connection closes).
    bool dropAfterData = false;
    bool cutReplyAfterData = false;
    bool stopReadingInData = false; // once DATA is accepted the message text is no longer read
};

// A stand-in of the mail provider: SMTP on 127.0.0.1 with an ephemeral port, on its own thread, with
// STARTTLS under a certificate of the test's CA. It records every command (AUTH without its
// credentials) and every message received (dot-stuffing undone). It stops when destroyed or after a
// minute without a command.
class FakeSmtpServer {
public:
    explicit FakeSmtpServer(const TestCertificates& certificates, const SmtpScript& script = {});
    ~FakeSmtpServer() = default;
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    bool Start();
    quint16 Port() const { return port; }
    QStringList Transcript() const;
    QList<QByteArray> Messages() const;
    QByteArray Credentials() const;
    bool InData() const { return inData; }
    void Release();

private:
    friend class SmtpServer;
    TestCertificates certificates;
    SmtpScript script;
    quint16 port = 0;
    mutable QMutex mutex;
    QStringList transcript;
    QList<QByteArray> messages;
    QByteArray credentials;
    std::atomic_bool inData { false };
    std::atomic_bool released { false };
    PeerThread peer;
};
