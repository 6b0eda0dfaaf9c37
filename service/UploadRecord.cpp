/*
 * Checks that the numbers sent without quotes consist of the digits 0 to 9 alone; an empty text
 * fails as well.
 */
#include "service/UploadRecord.h"

bool t_record_upload_data::IsWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool t_record_upload_data::HasWholeBareValues() const
{
    return IsWholeNumber(memberNumber) && IsWholeNumber(position) && IsWholeNumber(racePlace)
        && IsWholeNumber(laneNumber);
}
