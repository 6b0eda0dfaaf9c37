#pragma once
#include "manual/ManualRowState.h"
#include "platform/VirtualKeyboard.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class FixedShapeEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class ManualBadge;

// One competitor row of the manual results screen: the member edit with completion, the portrait, age
// group and gender, the order number and current PB, the one or three fixed-shape result edits, the live
// place and the status box, and the PB and CR badges. The rules live in ManualRowState (`State()`); the
// row builds its controls in code, renders the state and forwards keys and taps.
class TListBoxManual : public QWidget, public CardView {
    Q_OBJECT
public:
    using RowEvent = std::function<void(TListBoxManual*)>;

    // `owner` is the list the row belongs to (its parent); the row takes the list's width.
    TListBoxManual(QWidget* owner, std::shared_ptr<t_event_data> event, const QString& heatName);
    ~TListBoxManual() override;

    ManualRowState& State() { return state; }
    const ManualRowState& State() const { return state; }
    QWidget* ParentListBox() const { return parentWidget(); }
    const std::shared_ptr<t_member_data>& member_data() const { return state.Member(); }
    const std::shared_ptr<t_event_data>& event_data() const { return state.Event(); }

    int ResultCount() const { return state.ResultCount(); }
    float Result(int i) const { return state.Result(i); }
    float BestResult() const { return state.BestResult(); }
    QString BestResultStr() const { return state.BestResultStr(); }
    int Place() const { return state.Place(); }
    void SetPlace(int value) { state.SetPlace(value); }
    QString CurrentStatus() const { return state.CurrentStatus(); }
    // Only a mobile platform has keyboard types; on the desktop the type is kept and nothing changes.
    void SetKeyboardType(VirtualKeyboard::Type type) { keyboardType = type; }
    void StoreEditedResults() { state.StoreEditedResults(); }
    t_result& rowResult() { return state.Record(); }

    // The stripe follows the row's index in its list: grey for even, white for odd.
    void SetListIndex(int index);
    int ListIndex() const { return listIndex; }

    // Field: 0 the member edit, 1 to 3 the result edits, 4 the comment edit.
    std::function<void(TListBoxManual*, QWidget* edit, int field)> OnEditEnter;
    // The member was looked up again; onExit is true when the member edit was left.
    std::function<void(TListBoxManual*, bool onExit)> OnMemberChanged;
    RowEvent OnResultExit;
    RowEvent OnNext;

    QLineEdit* EditID() const { return editID; }
    QLineEdit* EditComment() const { return editComment; }
    FixedShapeEdit* EditResult(int i) const;
    QComboBox* Status() const { return statusBox; }
    QLabel* LabelPlace() const { return labelPlace; }
    QWidget* PBBadge() const;
    QWidget* CRBadge() const;
    // The badge's resting place in the row.
    QRect BadgeHome(CardBadge badge) const;

    void CardChanged() override;
    void BadgeShown(CardBadge badge) override;
    void BadgeHidden(CardBadge badge) override;

    static int RowHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void ItemResize();
    void IDKeyDown(QKeyEvent* key);
    void IDTyped(const QString& text);
    void IDExit();
    bool ResultKeyDown(int edit, QKeyEvent* key);
    void ResultExit();
    void CRClick();
    void PortraitChanged();
    void ShowPortrait();
    void PopBadge(CardBadge badge, int phase);
    ManualBadge* Badge(CardBadge badge) const { return badge == CardBadge::PB ? pbBadge : crBadge; }

    ManualRowState state;
    VirtualKeyboard::Type keyboardType = VirtualKeyboard::Type::Alphabet;
    int listIndex = 0;
    const t_member_data* portraitMember = nullptr;

    QLabel* portrait = nullptr;
    QLineEdit* editID = nullptr;
    QLabel* labelIDExtras = nullptr;
    QLabel* labelComment = nullptr;
    QLineEdit* editComment = nullptr;
    QLabel* labelCurrentPB = nullptr;
    ManualBadge* pbBadge = nullptr;
    ManualBadge* crBadge = nullptr;
    QLabel* labelResultTitle = nullptr;
    QLabel* labelPlaceTitle = nullptr;
    QLabel* labelStatusTitle = nullptr;
    std::array<FixedShapeEdit*, ManualRowState::MaxResults> editResults { nullptr, nullptr, nullptr };
    QLabel* labelPlace = nullptr;
    QComboBox* statusBox = nullptr;
    std::array<QPointer<QVariantAnimation>, 2> badgePops;
};
