#pragma once
#include "model/Records.h"

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <memory>

// The rules of the feedback form, without widgets: the rating, the record that is stored and posted, and
// what Send and Remind Me Later change.
class FeedbackState {
public:
    enum Rating { NoRating = 0, ThumbsUp = 1, ThumbsDown = 2 };
    enum class SendOutcome {
        NeedsRating, // nothing happened; the form stays open
        Sent, // stored and posted (whatever the post answered); the date of the last feedback is set
        NoWorkingDay, // no working-day date: nothing stored or sent
    };

    int rating = NoRating;
    // The platform word and system version of the description; the running system's unless set.
    QString systemText;

    FeedbackState();

    // The text as the inside of a JSON string: quote, backslash and every control character escaped.
    static QString EscapeJSON(const QString& text);
    static QString Description(const QString& systemText, const QString& comment);
    std::shared_ptr<t_hardware_info> NewRecord(const QString& comment) const;
    // "feedback.dat" holding the one record.
    static QByteArray FileText(const t_hardware_info& record);

    // Stores, posts, stores again and saves the date; failures of the file writes are reported.
    SendOutcome Send(const QString& comment);
    void RemindLater();

    // How far the page moves up so that the caret stays above the keyboard: the box's rectangle in window
    // coordinates, the caret's line bottom, the keyboard's rectangle and the present shift. 0: no shift.
    static int PageShift(const QRect& box, int caretBottom, const QRect& keyboard, int presentShift);

private:
    bool Store(const QString& path, const t_hardware_info& record);
    void SaveFeedbackDate();
};
