#pragma once
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class TListBoxHeights;

// The strip of high-jump height items, one beside the other in index order.
class HeightList : public QWidget {
    Q_OBJECT
public:
    explicit HeightList(QWidget* parent = nullptr);

    int Count() const;
    TListBoxHeights* At(int index) const;
    int IndexOf(const TListBoxHeights* item) const;
    // Frees every item.
    void Clear();
    // The selected item, -1 for none.
    int ItemIndex() const { return itemIndex; }
    void SetItemIndex(int index);

private:
    friend class TListBoxHeights;
    void Add(TListBoxHeights* item);

    QHBoxLayout* row;
    QList<TListBoxHeights*> items;
    int itemIndex = -1;
};

// One bar height in the strip: its number, the height in metres and how many athletes still in at it
// cleared or passed it. While height editing is on, an overlay with an edit button lies over the item; it
// reports the neighbouring heights as the limits of the edit, so the heights stay in order.
class TListBoxHeights : public QWidget {
    Q_OBJECT
public:
    static constexpr int ItemWidth = 75;
    // Below this height the item takes its compact layout.
    static constexpr int TallHeight = 75;

    using EditHeightClickEvent
        = std::function<void(TListBoxHeights* sender, float min, float max, float current)>;
    using FloatMethod = std::function<float()>;
    using NotifyEvent = std::function<void(TListBoxHeights* sender)>;

    // The height is shown with two decimals; a text that is not a number stands as it is, for 0.4 m.
    TListBoxHeights(HeightList* owner, float height);
    TListBoxHeights(HeightList* owner, const QString& heightText);
    ~TListBoxHeights() override;

    bool Editing() const { return editing; }
    void SetEditing(bool value);
    float hjHeight() const { return heightValue; }
    void SetHjHeight(float metres);
    int CountSuccessful() const { return countSuccessful; }
    void SetCountSuccessful(int value);
    int CountTotal() const { return countTotal; }
    void SetCountTotal(int value);
    void SetHighlighted(bool highlighted);
    bool Highlighted() const { return highlighted; }

    NotifyEvent OnSelect;
    EditHeightClickEvent OnEditHeightClick;
    FloatMethod GetMaxHeight;

    void EditButtonClick(QObject* sender);
    void ItemClick();

    // What the tests and the screen look at.
    QLabel* IndexLabel() const { return indexLabel; }
    QLabel* HeightLabel() const { return heightLabel; }
    QLabel* CountLabel() const { return countLabel; }
    QWidget* EditLayout() const { return editLayout; }
    QToolButton* EditButton() const { return editButton; }
    QColor BackgroundColour() const;
    bool Compact() const { return height() < TallHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(HeightList* owner, QString text);
    void ItemResize();
    void UpdateCountLabel();
    HeightList* OwnerList() const;

    QLabel* indexLabel = nullptr;
    QLabel* heightLabel = nullptr;
    QLabel* countLabel = nullptr;
    QWidget* editLayout = nullptr;
    QToolButton* editButton = nullptr;
    float heightValue = 0.4f;
    int countSuccessful = 0;
    int countTotal = 0;
    bool editing = false;
    bool highlighted = false;
    bool pressed = false;
};
