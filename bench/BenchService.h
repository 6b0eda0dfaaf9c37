#pragma once
#include "platform/InstallSettings.h"
#include "service/WebForm.h"
#include "tools/sample-service/SampleService.h"

#include <cstdio>

// Starts the sample service over its data folder and points the program's web client at it, with a
// timeout long enough for a centre's replies; false, said, when the service does not start.
inline bool ServeSampleData(SampleService& service)
{
    if (!service.Start()) {
        std::fprintf(stderr, "the sample service did not start\n");
        return false;
    }
    qputenv("ARDENTA_SERVICEBASEADDRESS", service.BaseAddress().toUtf8());
    InstallSettings::Reload();
    QXWeb = new TQXWeb;
    QXWeb->SetRequestTimeout(120000);
    return true;
}
