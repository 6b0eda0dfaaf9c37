#include "manual/StatusQuestions.h"

namespace StatusQuestions {
bool AsksBeforeDNS(const QString& chosenStatus, bool holdsResult)
{
    return holdsResult && chosenStatus == QLatin1String("DNS");
}

QString ClearForDNS(const QString& firstName)
{
    return QStringLiteral("Clear %1's result and mark Did Not Start?").arg(firstName);
}

bool AsksFinish(const QString& status, bool holdsTypedResult)
{
    return holdsTypedResult && status == QLatin1String("DNF");
}

QString RecordFinish(const QString& firstName, const QString& result)
{
    return QStringLiteral("%1 is marked Did Not Finish. Record %2 as the finish?\n"
                          "No keeps Did Not Finish without the result.")
        .arg(firstName, result);
}
} // namespace StatusQuestions
