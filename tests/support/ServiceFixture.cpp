/*
 * Runs the sample service for one test and steers the client to it through an environment
 * variable, reloading the settings after each change. The destructor puts the variable back as it
 * was.
 */
#include "tests/support/ServiceFixture.h"

#include "platform/InstallSettings.h"
#include "service/WebForm.h"

namespace {
constexpr char AddressVariable[] = "ARDENTA_SERVICEBASEADDRESS";
}

ServiceFixture::ServiceFixture()
    : previousAddress(qgetenv(AddressVariable))
    , hadAddress(qEnvironmentVariableIsSet(AddressVariable))
{
    const bool started = service.Start();
    Q_ASSERT(started);
    Q_UNUSED(started);
    SetServiceAddress(service.BaseAddress());
}

ServiceFixture::~ServiceFixture()
{
    service.Stop();
    // A variable set to nothing differs from an unset one, so the flag decides.
    if (hadAddress)
        qputenv(AddressVariable, previousAddress);
    else
        qunsetenv(AddressVariable);
    InstallSettings::Reload();
}

void ServiceFixture::SetServiceAddress(const QString& address)
{
    qputenv(AddressVariable, address.toUtf8());
    InstallSettings::Reload();
}

bool ServiceFixture::SignInAsOfficial()
{
    const bool signedIn = QXWeb->SignIn(QStringLiteral("official"), OfficialPassword) == srSignedIn;
    service.ClearReceived();
    return signedIn;
}
