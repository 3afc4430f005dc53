/*
 * Runs the MusicBrainz sheet: it searches for what the fields hold, shows the found release and
 * copies a chosen track into the file. startNewSearch sends the request, processResponse keeps the
 * answer in m_response, and the outline, the detail table and the cover are filled from there.
 * Outline rows stand at the same indices as the release's media and tracks, so the outline has to
 * be rebuilt whenever m_response changes. The file is not kept: the data source is asked for it at
 * each use. The widget pointers are null until window() has built the dialog.
 */
#include "online/DQMusicBrainzSearchWndCtl.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQRemoteImageView.h"
#include "app/core/DQAppNotifications.h"
#include "app/core/ZORExtension.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQMusicBrainzSearchWndCtlDataSource.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

const QString DQMusicBrainzSearchWndCtl::WebSiteAddressKey = QStringLiteral("MusicBrainzWebSiteAddressKey");

namespace {

enum OutlineColumn { IndexColumn, ArtistColumn, TitleColumn, LengthColumn, ImageColumn, OutlineColumnCount };
enum DetailColumn { KeyColumn, OriginValueColumn, FoundValueColumn, DetailColumnCount };
constexpr int kPaneMinimum = 240;
constexpr int kRightPaneMinimum = 300;
const QString kRateLimitedHint = QStringLiteral("\nYou may use the search service too offen, Please try again later!");

// Pads to two places: 7 becomes "07", while 12 and 123 stay as they are.
QString twoDigits(qint64 number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The new row has no owner yet; the caller must add it to the tree or to a medium row, which then
// deletes it.
QTreeWidgetItem* outlineItem(const QString& index, const QString& artist, const QString& title, double seconds,
                             const QIcon& icon)
{
    auto* item = new QTreeWidgetItem;
    item->setText(IndexColumn, index);
    item->setText(ArtistColumn, artist);
    item->setText(TitleColumn, title);
    item->setText(LengthColumn, GlobalFun::getTimeStringBySecond(seconds));
    item->setIcon(ImageColumn, icon);
    return item;
}

QLineEdit* searchField(QFormLayout* form, const char* title)
{
    auto* field = new QLineEdit;
    form->addRow(DQLocalizedString(QString::fromUtf8(title)), field);
    return field;
}

} // namespace

// Only hands over the builder; no widget exists until window() is first called. Methods that touch
// widgets and may run earlier therefore call window() first.
DQMusicBrainzSearchWndCtl::DQMusicBrainzSearchWndCtl(QWidget* parentWindow, QObject* parent)
    : QObject(parent), m_window(parentWindow, QStringLiteral("DQMusicBrainzSearchWndCtl"),
                                [this](QDialog* window) { return loadWindow(window); })
{
}

DQMusicBrainzSearchWndCtl::~DQMusicBrainzSearchWndCtl()
{
    if (m_request)
        m_request->cancel();
}

QDialog* DQMusicBrainzSearchWndCtl::window()
{
    return m_window.window();
}

// Builds the widgets, fills the table once and gives the Done button back to m_window. Widgets are
// made without a parent here; the layouts and the splitter pass them to the dialog, which then
// owns them.
QPushButton* DQMusicBrainzSearchWndCtl::loadWindow(QDialog* window)
{
    window->setWindowTitle(DQLocalizedString(QStringLiteral("Search from MusicBrainz")));
    window->resize(900, 560);
    auto* layout = new QVBoxLayout(window);

    m_lblCurFileName = new QLabel;
    layout->addWidget(m_lblCurFileName);
    auto* fields = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_lblTrackTitle = searchField(form, "Track title");
    m_lblArtist = searchField(form, "Artist");
    m_lblAlbum = searchField(form, "Album");
    fields->addLayout(form, 1);
    auto* newSearch = new QPushButton(DQLocalizedString(QStringLiteral("New Search")));
    connect(newSearch, &QPushButton::clicked, this, &DQMusicBrainzSearchWndCtl::newSearchClicked);
    fields->addWidget(newSearch, 0, Qt::AlignBottom);
    layout->addLayout(fields);

    auto* status = new QHBoxLayout;
    m_indicatorLoading = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar instead of a percentage.
    m_indicatorLoading->setRange(0, 0);
    m_indicatorLoading->setMaximumWidth(80);
    m_indicatorLoading->hide();
    m_lblStatus = new QLabel;
    status->addWidget(m_indicatorLoading);
    status->addWidget(m_lblStatus, 1);
    layout->addLayout(status);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_outlineView = new QTreeWidget;
    m_outlineView->setColumnCount(OutlineColumnCount);
    m_outlineView->setHeaderLabels({QStringLiteral("#"), DQLocalizedString(QStringLiteral("Artist")),
                                    DQLocalizedString(QStringLiteral("Title")), DQLocalizedString(QStringLiteral("Length")),
                                    QString()});
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setMinimumWidth(kPaneMinimum);
    connect(m_outlineView, &QTreeWidget::itemSelectionChanged, this, &DQMusicBrainzSearchWndCtl::outlineSelectionDidChange);
    m_splitter->addWidget(m_outlineView);

    auto* rightView = new QWidget;
    rightView->setMinimumWidth(kRightPaneMinimum);
    auto* right = new QVBoxLayout(rightView);
    right->setContentsMargins(0, 0, 0, 0);
    // The number of rows is fixed, one for each key type, and a row's index is the type's number.
    // reloadDetailTable relies on this when it places its cells.
    m_rightTableView = new QTableWidget(int(DQMBKeyTypeCount), DetailColumnCount);
    m_rightTableView->setHorizontalHeaderLabels({DQLocalizedString(QStringLiteral("Tag")),
                                                 DQLocalizedString(QStringLiteral("Current Value")),
                                                 DQLocalizedString(QStringLiteral("MusicBrainz Value"))});
    m_rightTableView->verticalHeader()->hide();
    m_rightTableView->horizontalHeader()->setStretchLastSection(true);
    // A name too long for its column loses its middle, where field names differ least.
    m_rightTableView->setTextElideMode(Qt::ElideMiddle);
    m_rightTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(m_rightTableView, 1);
    auto* cover = new QHBoxLayout;
    m_imgCoverAlbum = new DQRemoteImageView;
    m_imgCoverAlbum->setFixedSize(160, 160);
    cover->addWidget(m_imgCoverAlbum);
    m_pbtnImgSize = new QComboBox;
    m_pbtnImgSize->hide();
    // activated comes only from a choice by the user, not from an index set in code, so
    // refreshImageSizeButton has to call the slot itself.
    connect(m_pbtnImgSize, &QComboBox::activated, this, &DQMusicBrainzSearchWndCtl::pbtnImgSizeClicked);
    cover->addWidget(m_pbtnImgSize, 0, Qt::AlignTop);
    cover->addStretch(1);
    right->addLayout(cover);
    m_splitter->addWidget(rightView);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    // Together with the minimum widths of 240 and 300 this keeps either pane from being dragged
    // out of sight.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);

    auto* buttons = new QHBoxLayout;
    // The lambda captures the local layout by reference, so it must not be used after this method
    // returns.
    auto addButton = [&](const char* title, void (DQMusicBrainzSearchWndCtl::*action)()) {
        auto* button = new QPushButton(DQLocalizedString(QString::fromUtf8(title)));
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        return button;
    };
    addButton("View on MusicBrainz", &DQMusicBrainzSearchWndCtl::viewMBClicked);
    buttons->addStretch(1);
    m_prevButton = addButton("Previous", &DQMusicBrainzSearchWndCtl::previousClicked);
    m_nextButton = addButton("Next", &DQMusicBrainzSearchWndCtl::nextClicked);
    addButton("Save to Local", &DQMusicBrainzSearchWndCtl::saveLocalClicked);
    QPushButton* done = addButton("Done", &DQMusicBrainzSearchWndCtl::doneClicked);
    layout->addLayout(buttons);
    // Needs m_rightTableView and m_outlineView to exist. It puts the tag names and the file's
    // current values in place before any search has run.
    reloadDetailTable();
    return done;
}

void DQMusicBrainzSearchWndCtl::flushPanelWithSelectinChanged()
{
    // Called for its effect: the labels and fields used below exist only once the window is built.
    window();
    // Without a data source or a selected file the search fields are emptied, so the previous
    // file's values cannot be searched for by mistake.
    const ZORAudioFilePtr file = m_dataSource ? m_dataSource->mbSearchWndCtlGetSelectedAudioFile(this) : nullptr;
    m_lblAlbum->setText(file ? ZORExtension::convertValueToGEncoding(*file, QStringLiteral("album"), file->album()) : QString());
    m_lblArtist->setText(file ? ZORExtension::convertValueToGEncoding(*file, QStringLiteral("artist"), file->artist())
                              : QString());
    m_lblTrackTitle->setText(file ? ZORExtension::convertValueToGEncoding(*file, QStringLiteral("title"), file->title())
                                  : QString());
    m_lblCurFileName->setText(
        DQLocalizedFormat(QStringLiteral("Searching \"%@\" from MusicBrainZ."),
                          {file ? ZORExtension::convertStringToGEncoding(file->fileName()) : QString()}));
}

void DQMusicBrainzSearchWndCtl::startNewSearch()
{
    window();
    if (m_request)
        m_request->cancel();
    m_request = nullptr;
    // Goes before the two reloads because both draw from it: with a null response the outline
    // stays empty and the found column turns blank.
    m_response = nullptr;
    reloadOutline();
    reloadDetailTable();
    m_imgCoverAlbum->setUrlPath(QString());
    m_pbtnImgSize->setCurrentIndex(0);
    m_pbtnImgSize->hide();

    const QString title = m_lblTrackTitle->text();
    const QString artist = m_lblArtist->text();
    const QString album = m_lblAlbum->text();
    if (title.isEmpty() && artist.isEmpty() && album.isEmpty()) {
        showAlert(DQLocalizedString(QStringLiteral("\"Track title\" or \"Artist\" or \"Album\" is required for searching!")));
        return;
    }
    // Moving to another file is blocked while the search runs; processResponse enables both
    // buttons again, after an error as well as after a result.
    m_nextButton->setEnabled(false);
    m_prevButton->setEnabled(false);
    m_lblStatus->setText(DQLocalizedFormat(QStringLiteral("Searching %@..."), {DQMBMusicTagsRequestModel::getQueryString(title, artist, album)}));
    setSearching(true);

    m_request = std::make_shared<DQMBMusicTagsRequestModel>();
    // Turns null when the sheet is destroyed, so an answer that still arrives does not touch a
    // dead object. The lambda gets the error first, processResponse takes it second.
    QPointer<DQMusicBrainzSearchWndCtl> self(this);
    m_request->requestWithParams({{QStringLiteral("track"), title},
                                  {QStringLiteral("album"), album},
                                  {QStringLiteral("artist"), artist},
                                  {QStringLiteral("Key_BOOL_RequestImage"), true}},
                                 [self](const DQError* error, const DQMBMusicTagsResponcePtr& result) {
                                     if (self)
                                         self->processResponse(result, error);
                                 });
}

void DQMusicBrainzSearchWndCtl::processResponse(const DQMBMusicTagsResponcePtr& response, const DQError* error)
{
    m_request = nullptr;
    setSearching(false);
    // m_response was cleared when the search started, so after an error the sheet shows no release
    // and only the status line changes.
    if (error) {
        QString text = DQLocalizedFormat(QStringLiteral("Did not find any similar tracks.(%@)"), {error->description});
        // MusicBrainz answers with 503 when requests come too fast, so this one code gets the
        // advice to wait.
        if (error->code == 503)
            text += DQLocalizedString(kRateLimitedHint);
        m_lblStatus->setText(text);
    } else {
        m_lblStatus->setText(DQLocalizedString(QStringLiteral("Album loaded, choose the right track to \"Save to Local\"")));
        // Has to be set before the next two calls, which read the cover and the release from it.
        m_response = response;
        refreshImageSizeButton();
        reloadOutline();
        if (QTreeWidgetItem* first = m_outlineView->topLevelItem(0))
            first->setExpanded(true);
        // Without a default place just the first medium is unfolded and no track is chosen. A
        // place with medium 1 and track 3 unfolds the second medium and selects its fourth track.
        if (const std::optional<DQMBTrackPlace>& place = m_response->defaultPlace()) {
            QTreeWidgetItem* medium = m_outlineView->topLevelItem(int(place->medium));
            medium->setExpanded(true);
            // Were this still set, outlineSelectionDidChange would answer the cleared selection by
            // selecting the old row again.
            m_chosenItem = nullptr;
            m_outlineView->clearSelection();
            // Selecting the row also fills the detail table, by way of outlineSelectionDidChange.
            medium->child(int(place->track))->setSelected(true);
        }
    }
    m_nextButton->setEnabled(true);
    m_prevButton->setEnabled(true);
}

void DQMusicBrainzSearchWndCtl::outlineSelectionDidChange()
{
    const QList<QTreeWidgetItem*> selected = m_outlineView->selectedItems();
    // A click on a medium row empties the selection, since such rows are not selectable. The last
    // track is then selected again with the view's signals blocked, which keeps this slot from
    // calling itself; the table already shows that track and needs no reload.
    if (selected.isEmpty() && m_chosenItem) {
        const QSignalBlocker blocker(m_outlineView);
        m_chosenItem->setSelected(true);
        return;
    }
    m_chosenItem = selected.isEmpty() ? nullptr : selected.first();
    reloadDetailTable();
}

void DQMusicBrainzSearchWndCtl::reloadOutline()
{
    // clear() deletes the rows, so the pointer has to be dropped first; otherwise the selection
    // slot could use a row that is going away.
    m_chosenItem = nullptr;
    m_outlineView->clear();
    if (!m_response)
        return;
    const DQMBReleaseModel& release = m_response->release();
    const QIcon discIcon = QIcon::fromTheme(QStringLiteral("media-optical"));
    const QIcon trackIcon = QIcon::fromTheme(QStringLiteral("audio-x-generic"));
    // Rows are added in the order of the response, with none skipped or sorted, because
    // selectedTrack turns row positions back into indices.
    for (const DQMBMediumModel& medium : release.media()) {
        // Dividing by 1000.0 keeps the fraction: 2500500 ms are passed on as 2500.5 seconds.
        QTreeWidgetItem* mediumItem = outlineItem(twoDigits(medium.position), release.artist(), release.title(),
                                                  medium.durationMs / 1000.0, discIcon);
        // Values can be taken from tracks only, so a medium row can be unfolded but not selected.
        mediumItem->setFlags(mediumItem->flags() & ~Qt::ItemIsSelectable);
        for (const DQMBTrackModel& track : medium.tracks)
            mediumItem->addChild(outlineItem(twoDigits(track.position), track.artist(), track.title(),
                                             double(track.lengthMs / 1000), trackIcon));
        m_outlineView->addTopLevelItem(mediumItem);
    }
}

// Finds the track by the position of its row, not by data stored in it. The result belongs to the
// current response, so use it at once and do not keep it across a new search.
const DQMBTrackModel* DQMusicBrainzSearchWndCtl::selectedTrack() const
{
    const QList<QTreeWidgetItem*> selected = m_outlineView ? m_outlineView->selectedItems() : QList<QTreeWidgetItem*>();
    // A row without a parent is a medium and gives no track. The check of m_outlineView covers
    // calls made before the window is built.
    if (!m_response || selected.isEmpty() || !selected.first()->parent())
        return nullptr;
    QTreeWidgetItem* item = selected.first();
    // The third track of the second medium is looked up as {1, 2}.
    return m_response->release().trackAt(
        {m_outlineView->indexOfTopLevelItem(item->parent()), item->parent()->indexOfChild(item)});
}

// Fills each row with the tag's name, the file's value and the found value. Without a file the
// middle column is blank, without a selected track the last one is.
void DQMusicBrainzSearchWndCtl::reloadDetailTable()
{
    const ZORAudioFilePtr file = m_dataSource ? m_dataSource->mbSearchWndCtlGetSelectedAudioFile(this) : nullptr;
    const DQMBTrackModel* track = selectedTrack();
    for (DQMBKeyType type = 0; type < DQMBKeyTypeCount; ++type) {
        const QString key = DQMBUtils::getKeyWithType(type);
        QString origin;
        if (file) {
            const ZORAudioFile& audio = *file;
            // The file keeps custom tags in a map of their own; looking in the wrong one would
            // show an existing value as missing.
            const ZORAudioFile::TagDic& dic =
                DQMBUtils::isCustomTagType(type) ? audio.dicCustomTags() : audio.dicReadInfo();
            origin = ZORExtension::convertValueToGEncoding(*file, key, dic.value(key));
        }
        const QString texts[DetailColumnCount] = {DQMBUtils::getKeyNameWithType(type), origin,
                                                  track ? track->values.value(type) : QString()};
        for (int column = 0; column < DetailColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            // The table shortens long texts in the middle, so the tooltip is where the full value
            // can be read.
            cell->setToolTip(texts[column]);
            // The table owns the cell and deletes the one it replaces, so refilling leaks nothing.
            m_rightTableView->setItem(int(type), column, cell);
        }
    }
    m_rightTableView->resizeColumnToContents(0);
}

void DQMusicBrainzSearchWndCtl::refreshImageSizeButton()
{
    m_pbtnImgSize->clear();
    const DQMBCoverArtItemPtr cover = m_response ? m_response->coverArtItem() : nullptr;
    // The choice of size makes sense only with both thumbnails. If either is missing the box stays
    // hidden and no picture is loaded from here.
    if (!cover || cover->smallThumbnail().isEmpty() || cover->largeThumbnail().isEmpty()) {
        m_pbtnImgSize->hide();
        return;
    }
    m_pbtnImgSize->addItems({DQLocalizedString(QStringLiteral("small image(250*250)")),
                             DQLocalizedString(QStringLiteral("large image(500*500)"))});
    m_pbtnImgSize->show();
    // Filling the box does not emit activated, so the small picture, entry 0, is requested by
    // hand.
    pbtnImgSizeClicked(0);
}

void DQMusicBrainzSearchWndCtl::pbtnImgSizeClicked(int index)
{
    const DQMBCoverArtItemPtr cover = m_response ? m_response->coverArtItem() : nullptr;
    if (!cover)
        return;
    // Index 0 is the small picture and any other index the large one, matching the order in which
    // refreshImageSizeButton adds the entries.
    const QString address = index == 0 ? cover->smallThumbnail() : cover->largeThumbnail();
    // An empty address leaves the picture now shown in place.
    if (!address.isEmpty())
        m_imgCoverAlbum->setUrlPath(address);
}

void DQMusicBrainzSearchWndCtl::saveLocalClicked()
{
    const DQMBTrackModel* track = selectedTrack();
    const ZORAudioFilePtr file = m_dataSource ? m_dataSource->mbSearchWndCtlGetSelectedAudioFile(this) : nullptr;
    // A missing track is reported to the user, while a missing file ends the save silently.
    if (!track) {
        showAlert(DQLocalizedString(QStringLiteral("No Track is selected!")));
        return;
    }
    if (!file)
        return;
    // Both maps are gathered first and reach the file in a single setValues call. Custom tags have
    // to name their map; the others go to the default one.
    ZORValueChanges changes;
    for (auto it = track->tags.cbegin(); it != track->tags.cend(); ++it)
        changes.set(it.key(), it.value());
    for (auto it = track->customTags.cbegin(); it != track->customTags.cend(); ++it)
        changes.set(it.key(), it.value(), ZORValueChanges::Map::CustomTags);
    file->setValues(changes);
    // The cover is added only once the view has it loaded. Saving while it is still on its way
    // writes the tags alone.
    if (m_imgCoverAlbum->isLoaded()) {
        DQCoverItemMaker::appendNewCover(DQCoverItemMaker::shownFrontCover(*m_imgCoverAlbum), *file);
    }
    // Shows the saved values in the column of current values. The notification follows last, so
    // whoever hears it finds the file already changed.
    reloadDetailTable();
    platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification);
}

void DQMusicBrainzSearchWndCtl::viewMBClicked()
{
    const DQMBTrackModel* track = selectedTrack();
    if (!track)
        return;
    // The id comes from the answer; only an id of the service's own form goes into the address.
    const QString id = track->recordingId;
    // fromString gives a null id for text that is no UUID, an empty one included, and the click
    // then does nothing.
    if (QUuid::fromString(id).isNull())
        return;
    const QString stored = platform::UserDefaults::standard().stringForKey(WebSiteAddressKey);
    QUrl url(stored.isEmpty() ? QStringLiteral("https://musicbrainz.org") : stored);
    // Replaces any path in the stored address, so only its scheme, host and port have an effect.
    url.setPath(QStringLiteral("/recording/") + id);
    platform::Workspace::openURL(url);
}

// The sheet does not change files itself. The delegate has to do it, and the fields follow only
// when flushPanelWithSelectinChanged is called; without a delegate the click has no effect.
void DQMusicBrainzSearchWndCtl::nextClicked()
{
    if (m_delegate)
        m_delegate->mbSearchWndCtlDidClickNext(this);
}

void DQMusicBrainzSearchWndCtl::previousClicked()
{
    if (m_delegate)
        m_delegate->mbSearchWndCtlDidClickPrev(this);
}

void DQMusicBrainzSearchWndCtl::doneClicked()
{
    window()->accept();
}

void DQMusicBrainzSearchWndCtl::setSearching(bool searching)
{
    m_indicatorLoading->setVisible(searching);
}

void DQMusicBrainzSearchWndCtl::showAlert(const QString& message)
{
    DQPromptRequest request;
    request.style = DQPromptRequest::Warning;
    request.message = message;
    request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
    DQPrompter::current().runAlert(request, m_window.loadedWindow());
}
