/*
 * Derives one status from the marks that an upload leaves on a record and its result, and maps
 * that status to a picture and a legend text. It changes nothing, so it can be asked repeatedly.
 */
#include "service/UploadStatus.h"

#include "model/Result.h"
#include "model/UtilitiesForm.h"
#include "service/WebForm.h"

// The first rule that fits wins, so the order matters: a result uploaded before this run shows as
// such even if access is now refused, and a missing entry guid is reported ahead of success or
// failure.
UploadStatus UploadStatusRules::StatusOf(const t_record_upload_data& record)
{
    const t_result* result = record.sourceResult;
    Q_ASSERT(result);
    if (result && result->alreadyUploaded)
        return UploadStatus::AlreadyUploaded;
    if (record.noAccess)
        return UploadStatus::NoAccess;
    // Never sent, whether or not the service knows the entry.
    if (!record.HasWholeBareValues())
        return UploadStatus::Failed;
    if (!TQXWeb::IsRealGuid(record.eventResultGuid))
        return UploadStatus::NotNominated;
    if (result && result->uploaded)
        return UploadStatus::Uploaded;
    return UploadStatus::Failed;
}

QImage UploadStatusRules::Picture(UploadStatus status)
{
    switch (status) {
    case UploadStatus::AlreadyUploaded:
        return Utilities->ImageUploadedBefore;
    case UploadStatus::NoAccess:
        return Utilities->ImageAccess;
    case UploadStatus::NotNominated:
        return Utilities->ImagePass;
    case UploadStatus::Uploaded:
        return Utilities->ImageTick;
    // Failed shares the fallback below with values outside the enum.
    case UploadStatus::Failed:
        break;
    }
    return Utilities->ImageCross;
}

QString UploadStatusRules::Legend(UploadStatus status)
{
    switch (status) {
    case UploadStatus::AlreadyUploaded:
        return QStringLiteral("- Already Uploaded");
    case UploadStatus::NoAccess:
        return QStringLiteral("- Wrong user access privileges");
    case UploadStatus::NotNominated:
        return QStringLiteral("- Not nominated in Brevanta event");
    case UploadStatus::Uploaded:
        return QStringLiteral("- Successfully Uploaded");
    case UploadStatus::Failed:
        break;
    }
    return QStringLiteral("- Failed to Upload");
}
