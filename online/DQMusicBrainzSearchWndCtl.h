#pragma once

#include "DQUIKit/DQLazySheetWindow.h"
#include "online/DQMBMusicTagsRequestModel.h"

#include <QObject>

class DQMusicBrainzSearchWndCtlDataSource;
class DQMusicBrainzSearchWndCtlDelegate;
class DQRemoteImageView;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The sheet in which the user looks the selected file up on MusicBrainz, compares the found
// release's values with the file's and copies them into the file ("Save to Local").
class DQMusicBrainzSearchWndCtl : public QObject {
    Q_OBJECT
public:
    // The settings key of the MusicBrainz web site whose recording pages the sheet opens.
    static const QString WebSiteAddressKey;

    explicit DQMusicBrainzSearchWndCtl(QWidget* parentWindow, QObject* parent = nullptr);
    ~DQMusicBrainzSearchWndCtl() override;

    void setDataSource(DQMusicBrainzSearchWndCtlDataSource* dataSource) { m_dataSource = dataSource; }
    void setDelegate(DQMusicBrainzSearchWndCtlDelegate* delegate) { m_delegate = delegate; }

    // The sheet's window, built on first use.
    QDialog* window();

    // Fills the search fields from the data source's file.
    void flushPanelWithSelectinChanged();
    // Clears the last result and searches for what the fields hold; an earlier search still
    // running is void.
    void startNewSearch();

    void newSearchClicked() { startNewSearch(); }
    void saveLocalClicked();
    void viewMBClicked();
    void pbtnImgSizeClicked(int index);
    void nextClicked();
    void previousClicked();
    void doneClicked();

    // The shown look-up's result; null before one arrived.
    const DQMBMusicTagsResponcePtr& response() const { return m_response; }

    QLineEdit* lblTrackTitle() const { return m_lblTrackTitle; }
    QLineEdit* lblArtist() const { return m_lblArtist; }
    QLineEdit* lblAlbum() const { return m_lblAlbum; }
    QLabel* lblCurFileName() const { return m_lblCurFileName; }
    QLabel* lblStatus() const { return m_lblStatus; }
    QTreeWidget* outlineView() const { return m_outlineView; }
    QTableWidget* rightTableView() const { return m_rightTableView; }
    DQRemoteImageView* imgCoverAlbum() const { return m_imgCoverAlbum; }
    QComboBox* pbtnImgSize() const { return m_pbtnImgSize; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* prevButton() const { return m_prevButton; }

    // The track of the selected outline row, or null when none or a medium is selected.
    const DQMBTrackModel* selectedTrack() const;

private:
    QPushButton* loadWindow(QDialog* window);
    void processResponse(const DQMBMusicTagsResponcePtr& response, const DQError* error);
    void reloadOutline();
    void outlineSelectionDidChange();
    void reloadDetailTable();
    void refreshImageSizeButton();
    void setSearching(bool searching);
    void showAlert(const QString& message);

    DQMusicBrainzSearchWndCtlDataSource* m_dataSource = nullptr;
    DQMusicBrainzSearchWndCtlDelegate* m_delegate = nullptr;
    DQMBMusicTagsResponcePtr m_response;
    DQMBMusicTagsRequestModelPtr m_request;

    QLineEdit* m_lblTrackTitle = nullptr;
    QLineEdit* m_lblArtist = nullptr;
    QLineEdit* m_lblAlbum = nullptr;
    QLabel* m_lblCurFileName = nullptr;
    QLabel* m_lblStatus = nullptr;
    QProgressBar* m_indicatorLoading = nullptr;
    QTreeWidget* m_outlineView = nullptr;
    // The track row chosen last; a click on a medium row leaves it chosen.
    QTreeWidgetItem* m_chosenItem = nullptr;
    QTableWidget* m_rightTableView = nullptr;
    DQRemoteImageView* m_imgCoverAlbum = nullptr;
    QComboBox* m_pbtnImgSize = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_prevButton = nullptr;
    QSplitter* m_splitter = nullptr;
    // Declared last, so its dialog goes first, while the slots it may still call find all the rest.
    DQLazySheetWindow m_window;
};
