#pragma once
#include "tests/support/FormsFixture.h"
#include "tools/sample-service/SampleService.h"

#include <QByteArray>

// The forms of FormsFixture, with the sample service running and serviceBaseAddress pointing at it.
// Create one per test case.
class ServiceFixture : public FormsFixture {
public:
    ServiceFixture();
    ~ServiceFixture();

    // Points the client at another address (a closed port, an unresolvable host) for one test.
    static void SetServiceAddress(const QString& address);
    // Signs in as the sample results official and forgets the sign-in request; true when signed in.
    bool SignInAsOfficial();

    static inline const QString OfficialPassword = QStringLiteral("lane&7+wind=0%");

    SampleService service;

private:
    QByteArray previousAddress;
    bool hadAddress;
};
