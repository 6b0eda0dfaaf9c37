#pragma once
#include "model/RecordList.h"
#include "service/UploadRecord.h"
#include "service/UploadStatus.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The upload status list: one row per uploaded record whose member is known, with the member's "ID",
// "AG" (age group and gender) and "Name" texts and the "Status" picture, each a QLabel of that object name
// inside the row's widget.
namespace UploadStatusUi {
constexpr int RowHeight = 40;
constexpr int PictureSize = 30;

void FillUploadStatusList(QListWidget* view, const RecordList<t_record_upload_data>& records);
// The name takes the width the picture leaves; the texts are fitted to their widths.
void LayoutUploadStatusItem(QListWidget* view, QListWidgetItem* item);
void LayoutUploadStatusItems(QListWidget* view);
} // namespace UploadStatusUi

// The overlay's content: the title "Upload Status", the list, the legends with their pictures (the five of
// the results screens unless given) and a round close button. Rows are laid out again whenever the list
// changes size.
class UploadStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit UploadStatusPanel(QWidget* parent = nullptr,
        const QList<UploadStatus>& legends = { UploadStatus::Uploaded, UploadStatus::AlreadyUploaded,
            UploadStatus::Failed, UploadStatus::NotNominated, UploadStatus::NoAccess });

    // Fills the list; false when it holds no row.
    bool Fill(const RecordList<t_record_upload_data>& records);
    QListWidget* List() const { return list; }
    QPushButton* CloseButton() const { return closeButton; }

Q_SIGNALS:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr qreal LegendPointSize = 11;
    void FitLegends();
    QListWidget* list = nullptr;
    QPushButton* closeButton = nullptr;
};
