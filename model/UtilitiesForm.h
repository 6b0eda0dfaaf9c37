#pragma once
#include "model/Pictures.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QStringList>

class ProgressTarget;

// Shared helpers of the screens: the shared pictures, the heat and division lists and the small rules that
// every screen uses. Its widget helpers (text fitting, label theme, combo fillers, celebration) are in
// model/ui/UtilitiesUi.h.
class TUtilities : public QObject {
    Q_OBJECT
public:
    explicit TUtilities(QObject* parent = nullptr);

    // Searches in both ignore letter case; a division's rank is its position.
    QStringList divisionLetters;
    QStringList heatTypes;

    QImage PB; // 40 x 40 star
    QImage CR; // 40 x 40 trophy
    QImage notCR; // 40 x 40 trophy marked unconfirmed
    QImage ChevronUp; // 50 x 25
    QImage ImageTick; // 30 x 30, upload status pictures
    QImage ImageCross;
    QImage ImageBlank;
    QImage ImageUploadedBefore;
    QImage ImagePass;
    QImage ImageAccess;
    QImage Trash; // 30 x 30
    QImage ButtonFG; // 38 x 38
    QImage ButtonBG; // 44 x 44
    ImageList HJIcons; // 30 x 30, index = attempt code: 0 blank, 1 tick, 2 cross, 3 pass
    ImageList GenderPortraits; // 200 x 200: 0 male, 1 female, 2 neutral

    // Progress: the text with the bar at 0 of 100, or the text followed by " <position> of <count>" with the
    // bar at position of count. A missing target is skipped.
    static void ShowProgressText(ProgressTarget* target, const QString& text);
    static void ShowProgressCount(ProgressTarget* target, const QString& text, int count, int position);
    static QString ProgressCountText(const QString& text, int count, int position);

    // "dd-mm-yyyy" for a date after the year 2000, otherwise "".
    static QString FormatDateDMY(const QDateTime& moment);
    // "05-MAR-19", the service's date format: the month is always English.
    static QString FormatEventDate(const QDateTime& moment);

    // Copies the list's picture at the index, drawn at width x height, into the target.
    static void LoadImageListBitmap(QImage* target, int width, int height, const ImageList* list, int index);
    void SetDefaultPortrait(QImage* target) const;
    void SetPortraitFromBitmap(QImage* target, const QImage* source, const QString& gender) const;
    // The picture in the data when it reads, else the fallback portrait by the gender's first letter.
    void LoadPortrait(QImage* target, const QByteArray& data, const QString& gender) const;

    static bool IsHighJumpEvent(const QString& eventType);
    // "V" + major.minor.release.build of the program.
    static QString GetAppVersion();

    static void SplitHeatName(const QString& heatName, QString& heatType, QString& division);
    static QString HeatTypeOf(const QString& heatName);
    static QString DivisionOf(const QString& heatName);
    // The heat name as an official reads it: "Heat A" for the stored key "Heat_A".
    static QString ShownHeatName(const QString& heatName);
    QString MakeHeatName(const QString& heatType, const QString& division) const;
    QString MakeHeatNameWith(
        const QString& heatType, const QString& division, const QString& separator) const;

    // These comparisons are not strict weak orders: sort with ExchangeSort, never std::sort.
    static int CompareHeatTypes(const QString& a, const QString& b);
    int CompareDivisions(const QString& a, const QString& b) const;
    static int CompareAgeGroups(const QString& a, const QString& b);

    void SortDivisions(QStringList& divisions) const;
    // " A, B", or " -, C" when an empty division comes first among several.
    QString JoinDivisions(QStringList divisions) const;
    static QString OrdinalSuffix(int n);

    static bool IsImprovementUp(const QString& improvement);
    static bool IsMinutesSeconds(const QString& uom);
    static QString FormatResultValue(const QString& uom, float value);
    static float ParseResultValue(const QString& text, const QString& uom);
};

extern TUtilities* Utilities;

// The sort of a list of number texts: each item as an integer (-1 when it is not one), compared.
int CompareIntegerStrings(const QStringList& list, int i, int j);

// Compares the item at each position with every later one and exchanges the two whenever the comparison
// is above 0. It ends after n(n-1)/2 comparisons whatever the comparison answers.
template <class List, class Compare> void ExchangeSort(List& list, Compare compare)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        for (qsizetype j = i + 1; j < list.size(); ++j)
            if (compare(list[i], list[j]) > 0)
                list.swapItemsAt(i, j);
}
