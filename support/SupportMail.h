#pragma once
#include "platform/WorkerThread.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// The archive's other way to the support staff: one e-mail from the maker's support account, over SMTP
// with STARTTLS required and the server's certificate and name verified, the archive uuencoded in the
// text. Sent by libcurl on MailThread.
class SupportMail : public QObject {
    Q_OBJECT
public:
    explicit SupportMail(QObject* parent = nullptr);
    ~SupportMail() override;

    // The typed text split at commas into plain addresses; empty with *refused set to the first one that
    // is not a plain address (blank, control character, angle bracket, no "@").
    static QStringList Recipients(const QString& typed, QString* refused);
    // The whole message as sent, before the SMTP dot-stuffing that libcurl does.
    static QByteArray Message(const QString& sender, const QStringList& recipients, const QString& centre,
        const QString& fileName, const QByteArray& archive, const QDateTime& now);
    static QByteArray UUEncode(const QString& fileName, const QByteArray& bytes);

    // Checks the typed text and starts MailThread; false (with the reason shown) when nothing is sent.
    bool Send(const QString& typed, const QString& zipPath, const QString& centre);
    bool Busy() const { return MailThread->IsRunning(); }
    // Aborts a running send and waits for the worker.
    void Stop();
    // How long the send may go without a byte either way or wait for an answer.
    void SetInactivityTimeout(int seconds) { inactivitySeconds = seconds; }

    WorkerThread* MailThread;
    QString mailResult;

signals:
    void WorkProgress(qint64 done, qint64 total);
    void Finished();

private:
    void MailThreadRun(WorkerThread& thread);
    void MailThreadTerminate();

    QString typedAddress;
    QStringList recipients;
    QString zipPath;
    QString centre;
    int inactivitySeconds = 30;
};
