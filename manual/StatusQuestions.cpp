/*
 * Both questions depend on a held result and an exact, case-sensitive status; other statuses never
 * ask.
 */
#include "manual/StatusQuestions.h"

namespace StatusQuestions {
bool AsksBeforeDNS(const QString& chosenStatus, bool holdsResult)
{
    return holdsResult && chosenStatus == QLatin1String("DNS");
}

bool AsksFinish(const QString& status, bool holdsTypedResult)
{
    return holdsTypedResult && status == QLatin1String("DNF");
}
} // namespace StatusQuestions
