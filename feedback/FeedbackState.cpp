/*
 * Turns a rating and a comment into one record, stores it in a file, posts it to the service and
 * notes the date in the settings. Send is the main path: it checks the rating and the file name
 * before it changes anything, then stores, posts, stores again as uploaded, saves the date and
 * thanks the user. RemindLater saves the date alone. The text escaping and the page shift are
 * plain calculations that use no state of the object.
 */
#include "feedback/FeedbackState.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFormat.h"
#include "storage/SaveReport.h"

FeedbackState::FeedbackState()
    : systemText(TQXWeb::SystemText())
{
}

QString FeedbackState::EscapeJSON(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString FeedbackState::Description(const QString& systemText, const QString& comment)
{
    // Only the comment is escaped, so a line break typed in it becomes a backslash and an n; the
    // system text goes in as it is.
    return QStringLiteral("Ardenta Mobile Feedback [") + systemText + QStringLiteral("],")
        + EscapeJSON(comment);
}

std::shared_ptr<t_hardware_info> FeedbackState::NewRecord(const QString& comment) const
{
    auto record = std::make_shared<t_hardware_info>();
    record->uploaded = QStringLiteral("false");
    record->date = TUtilities::FormatDateDMY(QXData->currentSettings.current_date);
    record->time = Clock::Now().toString(QStringLiteral("HH:mm:ss"));
    record->position = QXData->currentSettings.position;
    record->version = TUtilities::GetAppVersion();
    // Every rating but ThumbsUp gives "1", NoRating too, so Send has to turn a missing rating away
    // before it asks for a record.
    record->rating = rating == ThumbsUp ? QStringLiteral("5") : QStringLiteral("1");
    record->description = Description(systemText, comment);
    return record;
}

QByteArray FeedbackState::FileText(const t_hardware_info& record)
{
    return QByteArrayLiteral("QXFeedbackDataFile,\r\n") + TQXFile::FormatHardwareInfo(&record)
        + RecordFormat::EndOfFile;
}

bool FeedbackState::Store(const QString& path, const t_hardware_info& record)
{
    QString error;
    if (TQXFile::WriteFile(path, FileText(record), &error))
        return true;
    Prompts::ShowMessage(QStringLiteral("The feedback could not be saved.\n") + error);
    return false;
}

void FeedbackState::SaveFeedbackDate()
{
    QXData->currentSettings.last_feedback_date = Clock::Now();
    SaveReport::SaveSettings();
}

FeedbackState::SendOutcome FeedbackState::Send(const QString& comment)
{
    if (rating == NoRating) {
        Prompts::ShowMessage(
            QStringLiteral("Please select a rating by clicking on either the thumb's up or down"));
        return SendOutcome::NeedsRating;
    }
    const std::shared_ptr<t_hardware_info> record = NewRecord(comment);
    const QString path = QXFile->GetFeedbackFileName(record.get());
    if (path.isEmpty())
        return SendOutcome::NoWorkingDay;
    // A failed write has been reported by Store and does not stop the sending: the record in
    // memory is still posted.
    Store(path, *record);
    // The official is thanked whatever the service answered; the file is not read back.
    QXWeb->PostHardwareInfo(record.get());
    record->uploaded = QStringLiteral("true");
    Store(path, *record);
    SaveFeedbackDate();
    Prompts::ShowMessage(QStringLiteral("Thank you for your feedback"));
    return SendOutcome::Sent;
}

void FeedbackState::RemindLater()
{
    SaveFeedbackDate();
}

int FeedbackState::PageShift(const QRect& box, int caretBottom, const QRect& keyboard, int presentShift)
{
    // The keyboard's rectangle as it lies over the page before the present shift.
    const QRect covered = keyboard.translated(0, -presentShift);
    // The caret's line, with the room added below it, may end below the box, so the rectangle is
    // extended down to it before the overlap is tested.
    const QRect reach(box.left(), box.top(), box.width(), qMax(box.height(), caretBottom - box.top()));
    if (!reach.intersects(covered) || caretBottom <= covered.top())
        return 0;
    // The result is the whole shift, not a step added to the present one. With the caret's bottom
    // at 560, the keyboard's top at 500 and no shift, it is 60. Once the box is reported 60
    // higher, the caret is at 500 and the keyboard counts as 440, which gives 60 again, so
    // repeated calls do not creep.
    return caretBottom - covered.top();
}
