/*
 * Connects the HTTP side with the endpoints: the server passes in a context and a request and gets
 * a response back.
 */
#pragma once
#include "tools/sample-service/SampleService.h"

#include <QByteArray>
#include <QString>
#include <atomic>

struct SampleResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
};

// Does not own what its pointers refer to.
struct SampleContext {
    QString dataFolder;
    QString baseAddress;
    std::atomic_int* nextEntryNumber;
    SampleStore* store;
};

// The service's answer to one request, from the endpoint table.
SampleResponse AnswerRequest(const SampleContext& context, const ReceivedRequest& request);
QByteArray ReasonPhrase(int status);
