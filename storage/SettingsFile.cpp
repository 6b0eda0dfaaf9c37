/*
 * Turns the settings into one line of key and value pairs and back, and keeps that line in the
 * settings file. SaveSettings puts the line from FormatSettings between a header and an end mark;
 * LoadSettings finds the header and hands line after line to ParseSettings. Both work on
 * QXData->currentSettings, and parsing starts from QXData->defaultSettings, so the defaults must
 * be set before a load. Dates go through DateTimeText and ReadDateTimeText, which follow the
 * default locale, so a date written under one locale may not read under another.
 */
#include "model/DataForm.h"
#include "platform/SecretProtector.h"
#include "storage/FileForm.h"
#include "storage/RecordFormat.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
constexpr char settingsTag[] = "QXSettingsDataFile";
// ParseSettings accepts a line only when it meets this key, so with another text here the lines
// already on disk would count as incomplete.
constexpr char settingsEnd[] = "endofsettings";
// The number of selected events is not written: this marker alone tells the reader where the list
// stops and the pairs go on.
constexpr char selectedEventsEnd[] = "--ENDOFSELECTEDEVENTS--";

// The day that the time-only texts stand for (day 0 of the system's date-time values).
const QDate zeroDay(1899, 12, 30);

// Widens a short year to four digits so that the century is kept: "dd/MM/yy" becomes "dd/MM/yyyy",
// and a four-digit year stays as it is.
QString DateFormat(const QLocale& locale)
{
    static const QRegularExpression years(QStringLiteral("y+"));
    return locale.dateFormat(QLocale::ShortFormat).replace(years, QStringLiteral("yyyy"));
}

// Zone names do not read back reliably, so the time carries none.
QString TimeFormat(const QLocale& locale)
{
    // The blanks around the zone go with it: "HH:mm:ss t" becomes "HH:mm:ss" once trimmed. The
    // single blank put in its place keeps the neighbours of a zone in the middle apart.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

// A value that is not a whole number, or does not fit an int, leaves the field as it was, which in
// ParseSettings is the default.
void ReadInt(const QByteArray& value, int& field)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        field = number;
}

void ReadDateTime(const QByteArray& value, QDateTime& field)
{
    // A text that does not read keeps the default: the rest of the line still applies.
    if (const auto read = TQXFile::ReadDateTimeText(TQXFile::DecodeText(value)))
        field = *read;
}
} // namespace

// Writes a time, a date or both, whichever the value needs. An invalid value is written as
// midnight of zeroDay, so it reads back as that valid moment and not as an invalid one.
QString TQXFile::DateTimeText(const QDateTime& value)
{
    const QLocale locale;
    const QDateTime v = value.isValid() ? value : QDateTime(zeroDay, QTime(0, 0));
    // The day is tested before the time, so midnight of zeroDay goes out as a time and not as a
    // date in 1899.
    if (v.date() == zeroDay)
        return locale.toString(v.time(), TimeFormat(locale));
    // Midnight is left out; ReadDateTimeText gives a lone date the same midnight back.
    if (v.time() == QTime(0, 0))
        return locale.toString(v.date(), DateFormat(locale));
    return locale.toString(v, DateFormat(locale) + QLatin1Char(' ') + TimeFormat(locale));
}

// Tries the forms that DateTimeText writes, and gives nullopt when none fits the whole text, so
// that the caller decides what stands in.
std::optional<QDateTime> TQXFile::ReadDateTimeText(const QString& text)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    // The four-digit year written here is tried first, then the locale's own short form, which may
    // have a two-digit year.
    for (const QString& dateFormat : { DateFormat(locale), locale.dateFormat(QLocale::ShortFormat) }) {
        const QDateTime both = locale.toDateTime(trimmed, dateFormat + QLatin1Char(' ') + TimeFormat(locale));
        if (both.isValid())
            return both;
        const QDate date = locale.toDate(trimmed, dateFormat);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    // A lone time is put on zeroDay, so 14:05:00 becomes 14:05:00 on 30 December 1899, and
    // DateTimeText writes it as a time again.
    const QTime time = locale.toTime(trimmed, TimeFormat(locale));
    if (time.isValid())
        return QDateTime(zeroDay, time);
    return std::nullopt;
}

// ParseSettings finds the pairs by key, so their order is free, but a key renamed here must be
// renamed there too, or its field falls back to the default on the next load.
QByteArray TQXFile::FormatSettings(const s_settings& s) const
{
    using namespace RecordFormat;
    QByteArray line;
    line.reserve(1024);
    auto number = [&](const char* key, int value) { AppendPair(line, key, QByteArray::number(value)); };
    auto secret = [&](const char* key, const QString& value) {
        AppendPair(line, key, SecretProtector::Protect(value).toLatin1());
    };
    auto moment
        = [&](const char* key, const QDateTime& value) { AppendText(line, key, DateTimeText(value)); };

    AppendFlag(line, "firstTime", s.firstTime);
    number("eventListTab", s.eventListTab);
    AppendFlag(line, "autoUpload", s.autoUpload);
    AppendFlag(line, "startNominated", s.startNominated);
    AppendFlag(line, "allowManual", s.allowManual);
    AppendFlag(line, "showManualHeatSelection", s.showManualHeatSelection);
    AppendFlag(line, "showManualDivisionSelection", s.showManualDivisionSelection);
    AppendFlag(line, "fieldCountBack", s.fieldCountBack);
    AppendFlag(line, "isPack", s.isPack);
    AppendFlag(line, "simpleHJ", s.simpleHJ);
    number("startLane", s.startLane);
    number("laneCount", s.laneCount);
    AppendText(line, "sorting", s.sorting);
    AppendFlag(line, "sortAscending", s.sortAscending);
    AppendText(line, "current_centre", s.current_centre);
    AppendText(line, "current_guid", s.current_guid);
    AppendText(line, "current_school_guid", s.current_school_guid);
    AppendText(line, "current_user", s.current_user);
    secret("current_password", s.current_password);
    secret("current_pin", s.current_pin);
    AppendText(line, "current_access_level", s.current_access_level);
    moment("current_date", s.current_date);
    moment("last_login", s.last_login);
    // This key has a list for its value, so it is written by hand: events A and B give
    // selected_events,A,B and then the marker; an empty list gives the marker straight after the
    // key.
    line.append("selected_events,");
    for (const QString& item : s.selected_events)
        line.append(EncodeText(item)).append(',');
    line.append(selectedEventsEnd).append(',');
    AppendText(line, "position", s.position);
    AppendText(line, "build_rules", s.build_rules);
    AppendText(line, "start_line_tab", s.start_line_tab);
    number("rfid_reader_port", s.rfid_reader_port);
    number("rfid_tag_count", s.rfid_tag_count);
    AppendText(line, "device_description", s.device_description);
    number("serial_port", s.serial_port);
    AppendText(line, "last_used_event", s.last_used_event);
    AppendText(line, "last_used_rfid_prefix", s.last_used_rfid_prefix);
    moment("last_feedback_date", s.last_feedback_date);
    EndRecord(line, settingsEnd);
    return line;
}

// Eats its own copy of the line from the front, a key and a value per turn; an unknown key is
// passed over with its value. A line that runs out before settingsEnd gives nullptr, so settings
// cut short do not replace the ones in use.
std::unique_ptr<s_settings> TQXFile::ParseSettings(QByteArray line) const
{
    // A key that the line lacks keeps its default, not the value in use. The list is emptied so
    // that default events do not stand in for a missing one.
    auto s = std::make_unique<s_settings>(QXData->defaultSettings);
    s->selected_events.clear();
    QByteArray key;
    QByteArray value;
    // Any text but "true" counts as false, so an unreadable flag is switched off, where an
    // unreadable number keeps its default.
    auto flag = [&](bool& field) { field = value == "true"; };
    auto text = [&](QString& field) { field = DecodeText(value); };
    while (true) {
        TakeField(line, key);
        TakeField(line, value);
        if (key == settingsEnd)
            return s;
        if (key == "firstTime")
            flag(s->firstTime);
        else if (key == "eventListTab")
            ReadInt(value, s->eventListTab);
        else if (key == "autoUpload")
            flag(s->autoUpload);
        else if (key == "startNominated")
            flag(s->startNominated);
        else if (key == "allowManual")
            flag(s->allowManual);
        else if (key == "showManualHeatSelection")
            flag(s->showManualHeatSelection);
        else if (key == "showManualDivisionSelection")
            flag(s->showManualDivisionSelection);
        else if (key == "fieldCountBack")
            flag(s->fieldCountBack);
        else if (key == "isPack")
            flag(s->isPack);
        else if (key == "simpleHJ")
            flag(s->simpleHJ);
        else if (key == "startLane")
            ReadInt(value, s->startLane);
        else if (key == "laneCount")
            ReadInt(value, s->laneCount);
        else if (key == "sorting")
            text(s->sorting);
        else if (key == "sortAscending")
            flag(s->sortAscending);
        else if (key == "current_centre")
            text(s->current_centre);
        else if (key == "current_guid")
            text(s->current_guid);
        else if (key == "current_school_guid")
            text(s->current_school_guid);
        else if (key == "current_user")
            text(s->current_user);
        else if (key == "current_password") {
            // A password kept in clear by an earlier version is still taken; the next save protects it.
            const QString stored = QString::fromLocal8Bit(value);
            s->current_password
                = SecretProtector::IsProtected(stored) ? SecretProtector::Unprotect(stored) : stored;
        } else if (key == "current_access_level")
            text(s->current_access_level);
        else if (key == "current_date")
            ReadDateTime(value, s->current_date);
        else if (key == "last_login")
            ReadDateTime(value, s->last_login);
        else if (key == "selected_events") {
            // Only the marker ends the list: an empty item is an item, so the pairs after it stay in step.
            QStringList items;
            // The first item came in with the key. For A,B and the marker, the loop adds A, takes
            // B, adds B, takes the marker and stops, with the line standing at the next key.
            while (value != selectedEventsEnd) {
                items.append(DecodeText(value));
                // A list that lost its marker would otherwise have nothing to end this loop.
                if (line.isEmpty())
                    return nullptr;
                TakeField(line, value);
            }
            s->selected_events = items;
        } else if (key == "position")
            text(s->position);
        else if (key == "build_rules")
            text(s->build_rules);
        else if (key == "start_line_tab")
            text(s->start_line_tab);
        else if (key == "rfid_reader_port")
            ReadInt(value, s->rfid_reader_port);
        else if (key == "rfid_tag_count")
            ReadInt(value, s->rfid_tag_count);
        else if (key == "device_description")
            text(s->device_description);
        else if (key == "serial_port")
            ReadInt(value, s->serial_port);
        else if (key == "last_used_event")
            text(s->last_used_event);
        else if (key == "last_used_rfid_prefix")
            text(s->last_used_rfid_prefix);
        else if (key == "last_feedback_date")
            ReadDateTime(value, s->last_feedback_date);
        // The PIN is not read back: the sign-in gives it anew.
        if (line.isEmpty())
            return nullptr;
    }
}

bool TQXFile::SaveSettings(ProgressTarget* progress)
{
    ReportProgress(progress, QStringLiteral("Saving settings file"));
    const QByteArray text = RecordFormat::Header(settingsTag) + FormatSettings(QXData->currentSettings)
        + RecordFormat::EndOfFile;
    QString error;
    // Failed runs only when the write did not succeed, and its answer is then the result.
    return WriteFile(GetSettingsFileName(), text, &error) || Failed(error);
}

// The settings in use stay as they are when the file cannot be read or no line parses. Each line
// that parses replaces them whole, so the last one stands.
void TQXFile::LoadSettings(ProgressTarget* progress)
{
    QByteArray buffer;
    QString error;
    if (!ReadFile(GetSettingsFileName(), buffer, &error)) {
        ReportUnreadable(GetSettingsFileName(), QStringLiteral("The settings file"), error);
        return;
    }
    RecordFormat::FindHeader(buffer, settingsTag);
    QByteArray line;
    do {
        ReportProgress(progress, QStringLiteral("Loading settings file"));
        TakeLine(buffer, line);
        if (auto loaded = ParseSettings(std::move(line)))
            QXData->currentSettings = *loaded;
    } while (!buffer.isEmpty());
}
