#pragma once
#include "widgets/TapAreas.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A shadowed button with rounded corners drawn from a front and a back picture with a caption. A
// selectable button toggles on every press; a push button sinks, springs back and reports OnPress once.
// It paints everything itself and keeps its shadow's soft edges in a shared cache of pre-blurred images:
// the grouped view holds a hundred of them under fading overlays, where a graphics effect per button would
// re-blur every frame.
class TSelectButton : public QWidget, public TapAreaSource {
    Q_OBJECT
public:
    // The animated values, driven together from their current values to the stop values of a state.
    struct Look {
        qreal moveX = 5;
        qreal moveY = 5;
        qreal front = 1;
        QColor text = QColor(0x15, 0x63, 0x9C);
        qreal blur = 0.5;
        qreal shadowRight = -3;
        qreal shadowBottom = -3;
    };
    static Look StopLook(bool selected);

    TSelectButton(QWidget* owner, const QImage& foreground, const QImage& background);
    ~TSelectButton() override;

    QString Text() const { return caption; }
    void SetText(const QString& text);
    bool Selectable() const { return selectable; }
    void SetSelectable(bool value);
    bool Selected() const { return selected; }
    // Always animates, also to the state the button is already in.
    void SetSelected(bool value);

    std::function<void(TSelectButton*)> OnPress;

    const Look& CurrentLook() const { return look; }
    // The shadow's corners: a fifth of the smaller side.
    qreal CornerRadius() const { return qMin(width(), height()) / 5.0; }
    qreal CaptionFontSize() const { return captionFont.pointSizeF(); }
    int AnimationMilliseconds() const { return selectable ? 200 : 100; }
    // The face (LayoutButton) and the caption's box within the button.
    QRectF FaceRect() const;
    QRectF CaptionRect() const;
    // A press anywhere on the button counts, its shadow's margin included.
    QList<QRect> TapAreas() const override { return { rect() }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FitLabel();
    void PressFinished();
    void Animate();
    void Apply(const Look& from, const Look& to, qreal progress);

    QImage foreground;
    QImage background;
    QString caption;
    QFont captionFont;
    bool selectable = true;
    bool selected = false;
    Look look;
    QPointer<QVariantAnimation> animation;
};
