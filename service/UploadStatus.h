#pragma once
#include "service/UploadRecord.h"

#include <QImage>
#include <QString>

// How one record fared in the last upload, as the upload status list shows it.
enum class UploadStatus {
    AlreadyUploaded, // uploaded before this upload
    NoAccess, // the user may not enter this event type, age group and gender
    NotNominated, // no entry on the service's event
    Uploaded, // uploaded now
    Failed,
};

namespace UploadStatusRules {
// The first rule that applies, in the order of the enumeration.
UploadStatus StatusOf(const t_record_upload_data& record);
// The shared picture of the status (of Utilities).
QImage Picture(UploadStatus status);
// The legend line the screens show for the status.
QString Legend(UploadStatus status);
} // namespace UploadStatusRules
