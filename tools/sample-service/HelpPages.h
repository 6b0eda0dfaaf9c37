#pragma once
#include "tools/sample-service/SampleRoutes.h"

#include <QStringList>

// The help pages that the login screen shows: "help/" and "help/signing-in", with the picture
// "help/track.png". Anything else below "help/" is not found.
SampleResponse AnswerHelpPage(
    const SampleContext& context, const ReceivedRequest& request, const QStringList& args);
