#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The three attempts at one high-jump height. Codes: -1 not available, 0 not yet jumped, 1 cleared,
// 2 failed, 3 passed.
class t_hj_result {
public:
    static constexpr int AttemptCount = 3;

    t_hj_result();
    virtual ~t_hj_result() = default;
    virtual QString ToString() const { return keyText; }

    // Reads and writes outside 0..2 (negative included) give "" / -1 and change nothing.
    QString attempt(int i) const;
    void SetAttempt(int i, const QString& text);
    int attemptInt(int i) const;
    void SetAttemptInt(int i, int code);

    // Index of the last attempt cleared or passed (best) or cleared (bestActual); -1 when none.
    int best() const;
    int bestActual() const;
    // Some attempt was cleared, failed or passed.
    bool HasMark() const;
    bool operator==(const t_hj_result& other) const = default;

private:
    QStringList attempts;
    QString keyText;
};

// One member's result in one scheduled event: three field results, or the high-jump heights with their
// attempts, plus status and marks. Changes of a field result or of the status reach the audit log
// (model/AuditHook.h) unless `loading` is set.
class t_result {
public:
    static constexpr int FieldResultCount = 3;

    t_result();
    virtual ~t_result() = default;
    virtual QString ToString() const { return eventResultGuid; }

    QString Status() const { return status; }
    void SetStatus(const QString& value);
    QString uom() const { return unit; }
    void SetUom(const QString& value);

    QString fieldResult(int i) const;
    void SetFieldResult(int i, const QString& text);
    float fieldResultFloat(int i) const;
    void SetFieldResultFloat(int i, float value);

    QString BestResult() const;
    float BestResultFloat() const;

    // The status goes to the service: anything but "DNS", which is the status of a result never recorded,
    // and "DNS" too where the service may hold a value that it must drop.
    bool StatusForService() const;

    QString hjHeight(int h) const;
    void SetHjHeight(int h, const QString& text);
    float hjHeightFloat(int h) const;
    void SetHjHeightFloat(int h, float metres);

    QString hjResult(int h, int a) const;
    void SetHjResult(int h, int a, const QString& text);
    int hjResultInt(int h, int a) const;
    void SetHjResultInt(int h, int a, int code);

    int hjBestResult(int h) const;
    int hjBestActualResult(int h) const;
    int hjBestActualOverallResult() const;
    int hjCount() const { return static_cast<int>(heights.size()); }
    bool hjParticipating(int h) const;

    void CopyFieldResults(const t_result* source);
    void CopyHJResults(const t_result* source);

    // Every field holds the same value as in `other` (texts compared exactly, the flags included); cheap
    // for a copy whose texts still share their data with this result's.
    bool SameContent(const t_result& other) const;

    QString membershipNumber;
    QString memberGuid;
    QString eventType;
    QString eventGuid;
    QString eventResultGuid;
    QString heattype;
    QString isPB;
    QString isCR;
    QString improvement;
    QString comments;
    int Place = 0;
    bool loading = false;
    bool nominated = true;
    bool uploaded = false;
    bool alreadyUploaded = false;
    bool isSimpleHJ = false;
    // The service may hold a value for this result: it was uploaded from here, or its entry arrived with
    // one. A "DNS" result is then sent, so that the service does not keep the old value.
    bool heldByService = false;

private:
    struct Height {
        QString text;
        t_hj_result attempts;
        bool operator==(const Height& other) const = default;
    };

    bool HasHeight(int h) const { return h >= 0 && h < hjCount(); }
    void TrimAfter(int h);
    void ResetHeights();

    QStringList fieldResults;
    std::vector<Height> heights;
    QString status;
    QString unit;
};
