#pragma once

#include "DQUIKit/DQLazySheetWindow.h"
#include "engine/ZORAudioFile.h"
#include "online/AmazonItem.h"
#include "platform/core/DQError.h"

#include <QList>
#include <QObject>
#include <QStringList>

class DQRemoteImageView;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

extern const QString AWSSearverIndexKey;

// What the product-search sheet asks of the main window.
class DQAmazonSearchWndCtlMainCtl {
public:
    virtual ~DQAmazonSearchWndCtlMainCtl() = default;
    virtual void amazonPrevDown() = 0;
    virtual void amazonNextDown() = 0;
    virtual void flushEditPanelWithItem(const ZORAudioFilePtr& file) = 0;
};

// The sheet that searches the product catalogue for the selected file's album, shows the
// products and one product's details, and copies them into the file ("Save to Local").
class DQAmazonSearchWndCtl : public QObject {
    Q_OBJECT
public:
    explicit DQAmazonSearchWndCtl(QWidget* parentWindow, QObject* parent = nullptr);
    ~DQAmazonSearchWndCtl() override;

    void setMainCtl(DQAmazonSearchWndCtlMainCtl* mainCtl) { m_mainCtl = mainCtl; }
    QDialog* window();

    void searchWithAudio(const ZORAudioFilePtr& file);
    void searchDown();
    void searchCountryDown(int index);
    void saveLocalDown();
    void browserDown();
    void previousDown();
    void nextDown();
    void doneDown();

    AmazonMusicItemPtr selectedItem() const;
    void serializeWithMusicItem(const AmazonMusicItemPtr& item);
    void requestDidFinishLoad(const QByteArray& body);
    void requestDidFailLoadWithError(const DQError& error);

    const QList<AmazonMusicItemPtr>& aryItems() const { return m_aryItems; }
    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }
    QLineEdit* lblTitle() const { return m_lblTitle; }
    QLineEdit* lblArtist() const { return m_lblArtist; }
    QTableWidget* tableView() const { return m_tableView; }
    QComboBox* pBtnCountries() const { return m_pBtnCountries; }
    QTableWidget* detailTable() const { return m_detailTable; }
    DQRemoteImageView* imgViewDetail() const { return m_imgViewDetail; }
    QPushButton* btnSaveLocal() const { return m_btnSaveLocal; }
    QPushButton* btnBuy() const { return m_btnBuy; }
    QLabel* lblStatus() const { return m_lblStatus; }

private:
    QPushButton* loadWindow(QDialog* window);
    void showLoading(bool spin, const QString& text, bool isError);
    void tableViewSelectionDidChange();
    void reloadResultTable();
    void reloadDetailTable();
    void detailValueEdited(int row, int column);

    DQAmazonSearchWndCtlMainCtl* m_mainCtl = nullptr;
    QList<AmazonMusicItemPtr> m_aryItems;
    ZORAudioFilePtr m_audioFile;
    // Only the answer to the latest search is shown.
    quint64 m_generation = 0;

    QLineEdit* m_lblTitle = nullptr;
    QLineEdit* m_lblArtist = nullptr;
    QTableWidget* m_tableView = nullptr;
    QComboBox* m_pBtnCountries = nullptr;
    QTableWidget* m_detailTable = nullptr;
    DQRemoteImageView* m_imgViewDetail = nullptr;
    QPushButton* m_btnSaveLocal = nullptr;
    QPushButton* m_btnBuy = nullptr;
    QLabel* m_lblCurFilename = nullptr;
    QProgressBar* m_prgIndicator = nullptr;
    QLabel* m_lblStatus = nullptr;
    bool m_reloadingDetails = false;
    // Declared last, so its dialog goes first, while the slots it may still call find all the rest.
    DQLazySheetWindow m_window;
};
