#pragma once
#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>

// The body of a post, readable once. The network layer cannot rewind it, so a connection dropped after the
// request has gone ends the request with an error instead of sending it again on a new connection.
class SendOnceBody : public QIODevice {
public:
    SendOnceBody(QByteArray body, QObject* parent)
        : QIODevice(parent)
        , body(std::move(body))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return body.size() - offset + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }
    // The network layer has taken every byte of the body.
    bool AllRead() const { return offset >= body.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (offset >= body.size())
            return -1;
        const qint64 n = std::min<qint64>(maxSize, body.size() - offset);
        std::memcpy(data, body.constData() + offset, size_t(n));
        offset += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray body;
    qint64 offset = 0;
};
