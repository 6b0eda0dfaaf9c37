#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

// One rotated rectangle of the celebration; its animations drive these properties.
class CelebrationPiece : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal x MEMBER x NOTIFY changed)
    Q_PROPERTY(qreal y MEMBER y NOTIFY changed)
    Q_PROPERTY(qreal angle MEMBER angle NOTIFY changed)
    Q_PROPERTY(qreal opacity MEMBER opacity NOTIFY changed)
public:
    using QObject::QObject;
    QSizeF size;
    QColor colour;
    qreal x = 0;
    qreal y = 0;
    qreal angle = 0;
    qreal opacity = 1;

Q_SIGNALS:
    void changed();
};

// A transparent overlay over the whole form that paints the pieces, lets every input through, and
// deletes itself when the last piece is gone. A child of the form, so closing the form ends it too.
class CelebrationOverlay : public QWidget {
    Q_OBJECT
public:
    CelebrationOverlay(QWidget* form, QPointF origin);
    int PieceCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CelebrationPieceFinished(CelebrationPiece* piece);
    void Launch(QPointF origin);
};
