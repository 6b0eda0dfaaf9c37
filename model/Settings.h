#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The options and the login state. Field names are the keys of "settings.dat".
struct s_settings {
    bool firstTime = true;
    int eventListTab = 0;
    bool autoUpload = false;
    bool startNominated = false;
    bool allowManual = false;
    bool showManualHeatSelection = false;
    bool showManualDivisionSelection = false;
    bool fieldCountBack = false;
    bool isPack = false;
    bool simpleHJ = false;
    int startLane = 1;
    int laneCount = 5;
    QString sorting = QStringLiteral("ID Number");
    bool sortAscending = true;
    QString current_centre;
    QString current_guid;
    QString current_school_guid;
    QString current_user;
    QString current_password; // a secret: never shown or logged
    QString current_pin; // a secret: never shown or logged
    QString current_access_level;
    QDateTime current_date;
    QDateTime last_login = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    QStringList selected_events;
    QString position = QStringLiteral("Front Straight");
    QString build_rules;
    QString start_line_tab;
    int rfid_reader_port = -1;
    int rfid_tag_count = 5;
    QString device_description;
    QString last_used_event;
    QString last_used_rfid_prefix;
    int serial_port = 0;
    QDateTime last_feedback_date = QDateTime(QDate(2000, 1, 1), QTime(0, 0));

    // Forgets the stored login values that belong to one user, in memory only.
    void ClearLoginState()
    {
        current_centre.clear();
        current_guid.clear();
        current_school_guid.clear();
        current_user.clear();
        current_password.clear();
        current_pin.clear();
        current_access_level.clear();
    }
};
