/*
 * Shows scheduled events in three nested widgets: a section per event type, a sub-section per heat
 * name and a square cell per event. A section's header lies outside its layout, so SetHeaderTop
 * can slide it while the sub-sections stay where they are. Headers and bands are painted as
 * vertical gradients that stretch with the widget's height. A cell hides the mouse from its button
 * and reports a completed tap through OnClick.
 */
#include "events/GroupedView.h"

#include "events/FlowLayout.h"
#include "events/SelectButton.h"
#include "model/UtilitiesForm.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);

// scale multiplies the label's own point size, so that font must be set in points; a font set in
// pixels reports -1.
QLabel* HeadingLabel(QWidget* parent, const QString& text, const QColor& colour, qreal scale)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// White at the top, dark blue through the middle, fading out to transparent light blue at the bottom.
class SectionHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(0.05, DarkBlue);
        gradient.setColorAt(0.9, DarkBlue);
        gradient.setColorAt(1, QColor(0xBE, 0xE0, 0xEA, 0));
        p.fillRect(rect(), gradient);
    }
};
} // namespace

GroupSection::GroupSection(QWidget* parent, const QString& eventType)
    : QWidget(parent)
    , tag(eventType)
    , header(new SectionHeader(this))
    , subSections(new QVBoxLayout(this))
{
    // The layout doesn't know the header, so this top margin keeps the first sub-section clear of
    // its 60 pixels.
    subSections->setContentsMargins(0, HeaderHeight, 0, 0);
    subSections->setSpacing(0);
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(10, 0, 0, 5);
    headerLayout->addWidget(HeadingLabel(header, eventType, Qt::white, 2.5), 0, Qt::AlignBottom);
    header->setGeometry(0, 0, width(), HeaderHeight);
    header->raise();
}

// top is in the section's own coordinates. Sub-sections added since the last call are stacked
// above the header, so it is raised again.
void GroupSection::SetHeaderTop(int top)
{
    header->move(0, top);
    header->raise();
}

void GroupSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout widens the header; only its size follows here, and the top set by SetHeaderTop
    // stays.
    header->resize(width(), HeaderHeight);
}

GroupSubSection::GroupSubSection(QWidget* parent, const QString& heatType)
    : QWidget(parent)
    , tag(heatType)
    , grid(new QWidget(this))
    , cells(new FlowLayout(grid, QSize(64, 64)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    auto* label = HeadingLabel(this, heatType, DarkBlue, 1.5);
    label->setContentsMargins(20, 10, 0, 5);
    column->addWidget(label);
    column->addWidget(grid);
}

void GroupSubSection::SetBand(const QColor& colour)
{
    band = colour;
    update();
}

void GroupSubSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.07, band);
    gradient.setColorAt(0.93, band);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(rect(), gradient);
}

GroupedCell::GroupedCell(
    QWidget* parent, const std::shared_ptr<t_event_guids>& event, const QString& groupKey)
    : QWidget(parent)
    , button(new TSelectButton(this, Utilities->ButtonFG, Utilities->ButtonBG))
    , event(event)
    , groupKey(groupKey)
{
    setFixedSize(64, 64);
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs the fixed size set first: 64 less 5 on each side leaves a 54 x 54 button.
    button->setGeometry(rect().adjusted(5, 5, -5, -5));
    button->SetText(event->age + event->gender);
}

void GroupedCell::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    event->accept();
}

void GroupedCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the cell is dropped. OnClick must not delete the cell directly, as
    // pressed is still written afterwards.
    const bool inside = rect().contains(event->position().toPoint());
    if (pressed && inside && OnClick)
        OnClick(this);
    pressed = false;
}
