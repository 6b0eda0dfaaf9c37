#pragma once
#include <QWidget>

class QTimer;

// The busy spinner: a ring of dots whose brightest dot goes round while the indicator is enabled.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);
    bool IsSpinning() const { return spinning; }
    void SetSpinning(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* step;
    int phase = 0;
    bool spinning = false;
};
