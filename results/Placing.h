#pragma once
#include <QString>
#include <vector>

class CardState;

// How the rows of one event are compared.
struct PlacingOptions {
    // High-jump cards entered as cleared height, attempt number and tie-break number.
    bool simpleHJ = false;
    // Equal bests in field and track events are split by the next results.
    bool fieldCountBack = false;

    static PlacingOptions FromSettings();
};

// What one computation found besides the places.
struct PlacingOutcome {
    bool isHJ = false;
    // Simple high jump: rows tied on their cleared height, each once, in the order the ties were found.
    std::vector<CardState*> tieList;
    // Some tie lacks an attempt number or a tie-break number.
    bool tieNeedsInput = false;
};

// One line of the simple high-jump tie dialog: the tied row and the choices made for it. `attempt` is 1 to 3
// (0 none), `overall` the Overall combo's index (0 is "--").
struct TieChoice {
    CardState* row = nullptr;
    int tiePlace = 0;
    QString groupKey;
    QString heightText;
    int attempt = 0;
    int overall = 0;
};

// What the dialog shows for one line after a completeness check.
struct TieMarks {
    bool attemptsMissing = false;
    bool overallShown = false;
    bool overallMissing = false;
};

// Ranks the nominated rows of a results screen: each age group and gender on its own, by the rules of the
// event's kind, with countback, shared places for true ties and the tie list of a simple high jump.
//
// Per group every pair of rows is compared exactly once; the countback losses and the ties come from those
// comparisons, and the order follows from how many rows must come before each one. Every row's place is
// then written once, so a result whose place did not change keeps its upload mark.
class Placing {
public:
    // `rows` are the nominated rows in order; `denominated` only decide the event's kind when there is no
    // nominated row.
    static PlacingOutcome RecomputePlaces(const std::vector<CardState*>& rows,
        const std::vector<CardState*>& denominated, const PlacingOptions& options);

    // The group a row is placed in: its member's age group and gender, joined.
    static QString GroupKey(const CardState& row);

    // The dialog's lines for a tie list: tie blocks by group and cleared height, each block's tie place the
    // smallest place in it, ordered by tie place; choices pre-selected from the results.
    static std::vector<TieChoice> TieRows(const std::vector<CardState*>& tieList);
    // Every tied row has an attempt, and rows of one block with the same attempt have a tie-break number.
    // `marks` (when given) receives one entry per choice.
    static bool TieInputComplete(
        const std::vector<TieChoice>& choices, std::vector<TieMarks>* marks = nullptr);
    // Writes the attempt into field 0 and the tie-break number into field 2 (0 without an attempt), then
    // lets each card recompute its overall text.
    static void ApplyTieInput(const std::vector<TieChoice>& choices);
    // The radio button pre-selected from a stored attempt number: 1 to 3, 0 for none.
    static int AttemptFromValue(float value);
};
