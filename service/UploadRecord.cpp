#include "service/UploadRecord.h"

bool t_record_upload_data::HasWholeMemberNumber() const
{
    if (memberNumber.isEmpty())
        return false;
    for (const QChar c : memberNumber)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
