/*
 * Runs the product search sheet: it builds the dialog, sends the search, lists the products found
 * and copies the chosen one into an audio file. searchWithAudio fills the fields from a file and
 * calls searchDown, whose reply ends in requestDidFinishLoad or requestDidFailLoadWithError.
 * Results live in m_aryItems, where the index equals the table row, so selectedItem leads from the
 * selection to the product. Edits in the detail table go straight into that product, and
 * saveLocalDown writes it to m_audioFile and hands the file to the main controller.
 */
#include "online/DQAmazonSearchWndCtl.h"

#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQRemoteImageView.h"
#include "app/core/ZORExtension.h"
#include "online/AmazonUtils.h"
#include "online/DQCoverItemMaker.h"
#include "platform/Http/HttpClient.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

// The setting holds the position in the region list, not a host, so reordering the regions would
// change what a stored value means.
const QString AWSSearverIndexKey = QStringLiteral("AWSSearverIndexKey");

namespace {

struct DetailRow {
    const char* label;
    QString AmazonMusicItem::*field;
};

// The row number is the link between table and product: reloadDetailTable shows entry N in row N,
// and detailValueEdited writes row N back through the same entry.
const DetailRow kDetailRows[] = {
    {"Artist", &AmazonMusicItem::artist},
    {"Title", &AmazonMusicItem::title},
    {"Year", &AmazonMusicItem::PublicationDate},
    {"Release Date", &AmazonMusicItem::releaseDate},
    {"Publisher", &AmazonMusicItem::publisher},
    {"TotalDiscsNumber", &AmazonMusicItem::numberOfDiscs},
    {"Copyright", &AmazonMusicItem::studio},
    {"Grouping", &AmazonMusicItem::productGroup},
    {"Media Kind", &AmazonMusicItem::binding},
    {"Comments", &AmazonMusicItem::comments},
};

// The file fields a product fills; the disc count is merged apart.
const std::pair<QString AmazonMusicItem::*, const char*> kSavedFields[] = {
    {&AmazonMusicItem::title, "title"},         {&AmazonMusicItem::artist, "artist"},
    {&AmazonMusicItem::releaseDate, "releaseTime"}, {&AmazonMusicItem::PublicationDate, "date"},
    {&AmazonMusicItem::publisher, "publisher"}, {&AmazonMusicItem::binding, "mediaType"},
    {&AmazonMusicItem::studio, "copyright"},    {&AmazonMusicItem::productGroup, "grouping"},
    {&AmazonMusicItem::comments, "comment"},
};

// The comments shown for a product without its own: its format, manufacturer and label.
QString builtComments(const AmazonMusicItem& item)
{
    // Parts that are absent leave no line: a format "CD" and a label "Demo" without a manufacturer
    // give "Format:CD" and "Label:Demo" on two lines.
    QString text;
    if (!item.format.isEmpty())
        text += QStringLiteral("Format:%1\n").arg(item.format);
    if (!item.manufacturer.isNull())
        text += QStringLiteral("Manufacturer:%1\n").arg(item.manufacturer);
    if (!item.label.isNull())
        text += QStringLiteral("Label:%1").arg(item.label);
    return text;
}

} // namespace

// loadWindow is handed over as the builder of the dialog. The widget members are set only once it
// has run, which is why searchWithAudio and searchDown call window() before they touch any of
// them.
DQAmazonSearchWndCtl::DQAmazonSearchWndCtl(QWidget* parentWindow, QObject* parent)
    : QObject(parent), m_window(parentWindow, QStringLiteral("DQAmazonSearchWndCtl"),
                                [this](QDialog* window) { return loadWindow(window); })
{
}

DQAmazonSearchWndCtl::~DQAmazonSearchWndCtl() = default;

QDialog* DQAmazonSearchWndCtl::window()
{
    return m_window.window();
}

// Creates the widgets, connects them and returns the Done button to the window holder.
QPushButton* DQAmazonSearchWndCtl::loadWindow(QDialog* window)
{
    window->setWindowTitle(DQLocalizedString(QStringLiteral("Search from Amazon")));
    window->resize(860, 520);
    auto* layout = new QVBoxLayout(window);
    m_lblCurFilename = new QLabel;
    layout->addWidget(m_lblCurFilename);

    auto* fields = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_lblTitle = new QLineEdit;
    m_lblArtist = new QLineEdit;
    form->addRow(DQLocalizedString(QStringLiteral("Title")), m_lblTitle);
    form->addRow(DQLocalizedString(QStringLiteral("Artist")), m_lblArtist);
    fields->addLayout(form, 1);
    // The regions stand in the same order as the hosts of AmazonUtils::awsLocales, because
    // searchDown uses the current index for both. Adding, removing or moving one means changing
    // both lists.
    m_pBtnCountries = new QComboBox;
    for (const char* region : {"United States", "Canada", "Germany", "China", "United Kingdom", "Japan", "France",
                               "Spain", "Italy"})
        m_pBtnCountries->addItem(DQLocalizedString(QString::fromLatin1(region)));
    const qint64 stored = platform::UserDefaults::standard().integerForKey(AWSSearverIndexKey);
    // A stored index outside the list, say 12 with nine regions, falls back to the first region.
    m_pBtnCountries->setCurrentIndex(stored >= 0 && stored < m_pBtnCountries->count() ? int(stored) : 0);
    // activated is emitted for a choice by the user and not by setCurrentIndex, so restoring the
    // index does not write the setting again.
    connect(m_pBtnCountries, &QComboBox::activated, this, &DQAmazonSearchWndCtl::searchCountryDown);
    fields->addWidget(m_pBtnCountries, 0, Qt::AlignBottom);
    auto* search = new QPushButton(DQLocalizedString(QStringLiteral("Search")));
    connect(search, &QPushButton::clicked, this, &DQAmazonSearchWndCtl::searchDown);
    fields->addWidget(search, 0, Qt::AlignBottom);
    layout->addLayout(fields);

    auto* status = new QHBoxLayout;
    m_prgIndicator = new QProgressBar;
    // An empty range turns the bar into a busy indicator, as the length of a search is not known.
    m_prgIndicator->setRange(0, 0);
    m_prgIndicator->setMaximumWidth(80);
    m_prgIndicator->hide();
    m_lblStatus = new QLabel;
    status->addWidget(m_prgIndicator);
    status->addWidget(m_lblStatus, 1);
    layout->addLayout(status);

    auto* splitter = new QSplitter(Qt::Horizontal);
    m_tableView = new QTableWidget(0, 3);
    m_tableView->setHorizontalHeaderLabels({DQLocalizedString(QStringLiteral("Title")),
                                            DQLocalizedString(QStringLiteral("Artist")),
                                            DQLocalizedString(QStringLiteral("Publisher"))});
    // Whole rows, one at a time: selectedItem depends on this when it takes the row of the first
    // selected cell as the product.
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setMinimumWidth(240);
    connect(m_tableView, &QTableWidget::itemSelectionChanged, this, &DQAmazonSearchWndCtl::tableViewSelectionDidChange);
    splitter->addWidget(m_tableView);
    auto* right = new QWidget;
    right->setMinimumWidth(300);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_imgViewDetail = new DQRemoteImageView;
    m_imgViewDetail->setFixedSize(160, 160);
    rightLayout->addWidget(m_imgViewDetail, 0, Qt::AlignHCenter);
    m_detailTable = new QTableWidget(0, 2);
    m_detailTable->horizontalHeader()->hide();
    m_detailTable->verticalHeader()->hide();
    m_detailTable->horizontalHeader()->setStretchLastSection(true);
    // cellChanged is also emitted when code fills the cells; m_reloadingDetails lets the slot tell
    // that apart from an edit by the user.
    connect(m_detailTable, &QTableWidget::cellChanged, this, &DQAmazonSearchWndCtl::detailValueEdited);
    rightLayout->addWidget(m_detailTable, 1);
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    // Takes the slot as a member pointer and returns the button, so that the callers that need it
    // later can keep it.
    auto addButton = [&](const char* title, void (DQAmazonSearchWndCtl::*action)()) {
        auto* button = new QPushButton(DQLocalizedString(QString::fromUtf8(title)));
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        return button;
    };
    m_btnBuy = addButton("Buy", &DQAmazonSearchWndCtl::browserDown);
    buttons->addStretch(1);
    addButton("Previous", &DQAmazonSearchWndCtl::previousDown);
    addButton("Next", &DQAmazonSearchWndCtl::nextDown);
    m_btnSaveLocal = addButton("Save to Local", &DQAmazonSearchWndCtl::saveLocalDown);
    QPushButton* done = addButton("Done", &DQAmazonSearchWndCtl::doneDown);
    layout->addLayout(buttons);
    // Both buttons act on a selected product, and there is none yet; tableViewSelectionDidChange
    // turns them on.
    m_btnSaveLocal->setEnabled(false);
    m_btnBuy->setEnabled(false);
    return done;
}

void DQAmazonSearchWndCtl::searchWithAudio(const ZORAudioFilePtr& file)
{
    // A file with neither artist nor title is ignored before the window is built or the event is
    // reported.
    if (!file || (file->artist().value_or(QString()).isEmpty() && file->title().value_or(QString()).isEmpty()))
        return;
    window();
    DQReportCtlMgr::reportEventID(QStringLiteral("SearchAmazon"), std::nullopt);
    // Remembered as the target for saveLocalDown until doneDown clears it.
    m_audioFile = file;
    // The Title field takes the album name, so the request asks for a release rather than a single
    // track.
    m_lblTitle->setText(ZORExtension::convertStringToGEncoding(file->album().value_or(QString())));
    m_lblArtist->setText(ZORExtension::convertStringToGEncoding(file->artist()));
    m_lblCurFilename->setText(DQLocalizedFormat(QStringLiteral("Searching \"%@\" from Amazon."),
                                   {ZORExtension::convertStringToGEncoding(file->fileName())}));
    searchDown();
}

void DQAmazonSearchWndCtl::searchDown()
{
    window();
    // Off until a selection, normally the first row of the new answer, turns them on again.
    m_btnSaveLocal->setEnabled(false);
    m_btnBuy->setEnabled(false);
    const QString artist = m_lblArtist->text();
    const QString title = m_lblTitle->text();
    if (artist.isEmpty() && title.isEmpty()) {
        DQPromptRequest request;
        request.title = DQLocalizedString(QStringLiteral("Alert!"));
        request.message = DQLocalizedString(QStringLiteral("The Title and Artist must not be both empty!"));
        request.buttons = {DQLocalizedString(QStringLiteral("OK"))};
        DQPrompter::current().runAlert(request, nullptr);
        return;
    }
    const QString locale = AmazonUtils::awsLocales().value(m_pBtnCountries->currentIndex());
    const QUrl url = AmazonUtils::itemSearchUrl(locale, artist, title, AmazonUtils::storedCredentials(),
                                                AmazonUtils::utcTimestamp());
    // Numbers each request so that a late reply can be recognised: if a second search raises the
    // counter from 1 to 2, the reply that carries 1 is dropped and cannot replace the newer
    // results.
    const quint64 generation = ++m_generation;
    // The controller may be destroyed before the reply arrives; the QPointer is then null and the
    // callback returns at once.
    QPointer<DQAmazonSearchWndCtl> self(this);
    platform::HttpClient::get(url, {}, [self, generation](const platform::HttpReply& reply, const DQError* error) {
        if (!self || generation != self->m_generation)
            return;
        // Only a 200 without a transport error counts as an answer. Other statuses go to the
        // failure path with their number, transport errors with 0.
        if (!error && reply.status == 200)
            self->requestDidFinishLoad(reply.body);
        else
            self->requestDidFailLoadWithError(platform::HttpClient::statusError(error ? 0 : reply.status));
    });
    showLoading(true, DQLocalizedFormat(QStringLiteral("Searching \"%@ %@\" on %@ ..."), {artist, title, url.host()}),
                false);
}

void DQAmazonSearchWndCtl::searchCountryDown(int index)
{
    // Just stores the choice; the new region takes effect with the next searchDown.
    platform::UserDefaults::standard().setInteger(AWSSearverIndexKey, index);
}

void DQAmazonSearchWndCtl::requestDidFinishLoad(const QByteArray& body)
{
    // Must come before the table is refilled, as both the rows and selectedItem read this list.
    m_aryItems = AmazonUtils::itemsWithReply(body);
    reloadResultTable();
    // Selecting the first row emits the selection signal, which loads the picture and details and
    // enables the buttons.
    if (!m_aryItems.isEmpty())
        m_tableView->selectRow(0);
    QString text = DQLocalizedPlural(QStringLiteral("Found %ld results"), m_aryItems.size());
    if (m_aryItems.isEmpty())
        text += DQLocalizedString(QStringLiteral(", you can change the search condition  or the region and try again!"));
    // An answer without products is shown in red like a failure, though the request itself
    // succeeded.
    showLoading(false, text, m_aryItems.isEmpty());
}

void DQAmazonSearchWndCtl::requestDidFailLoadWithError(const DQError& error)
{
    // Changes the status line only; the products of an earlier search stay in the list.
    showLoading(false, DQLocalizedFormat(QStringLiteral("Search Failed : %@"), {error.description}), true);
}

void DQAmazonSearchWndCtl::showLoading(bool spin, const QString& text, bool isError)
{
    m_prgIndicator->setVisible(spin);
    m_lblStatus->setText(text);
    m_lblStatus->setStyleSheet(isError ? QStringLiteral("color: red;") : QString());
}

void DQAmazonSearchWndCtl::reloadResultTable()
{
    // Keeps the selection slot from running while the rows are being replaced and may not match
    // the products. The direct call at the end then brings the details and buttons up to date
    // once.
    const QSignalBlocker blocker(m_tableView);
    m_tableView->clearContents();
    m_tableView->setRowCount(int(m_aryItems.size()));
    for (int row = 0; row < m_aryItems.size(); ++row) {
        const AmazonMusicItem& item = *m_aryItems.at(row);
        const QString texts[] = {item.title, item.artist, item.publisher};
        for (int column = 0; column < 3; ++column)
            m_tableView->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    tableViewSelectionDidChange();
}

AmazonMusicItemPtr DQAmazonSearchWndCtl::selectedItem() const
{
    // The table pointer is null until the window is built; that case and an empty selection both
    // give a null product.
    const QList<QTableWidgetItem*> selected = m_tableView ? m_tableView->selectedItems() : QList<QTableWidgetItem*>();
    if (selected.isEmpty())
        return nullptr;
    // Valid only while the rows keep the order of m_aryItems, so the table must not be sorted.
    // value() returns a null pointer for a row beyond the list.
    return m_aryItems.value(selected.first()->row());
}

void DQAmazonSearchWndCtl::tableViewSelectionDidChange()
{
    const AmazonMusicItemPtr item = selectedItem();
    // The address comes from the answer, so anything but a web address is replaced by an empty
    // path.
    if (item && platform::HttpClient::isWebAddress(QUrl(item->mediumImageURL)))
        m_imgViewDetail->setUrlPath(item->mediumImageURL);
    else
        m_imgViewDetail->setUrlPath(QString());
    m_btnSaveLocal->setEnabled(item != nullptr);
    m_btnBuy->setEnabled(item != nullptr);
    reloadDetailTable();
}

void DQAmazonSearchWndCtl::reloadDetailTable()
{
    const AmazonMusicItemPtr item = selectedItem();
    // Marks the cell changes below as made by code; without it each setItem would enter
    // detailValueEdited and start another reload.
    m_reloadingDetails = true;
    m_detailTable->clearContents();
    m_detailTable->setRowCount(item ? int(std::size(kDetailRows)) : 0);
    if (item) {
        // The built text is stored in the product, not just displayed, so saveLocalDown writes it
        // to the file as well. It also returns when the user empties the Comments cell, because
        // the edit leads to another reload.
        if (item->comments.isEmpty())
            item->comments = builtComments(*item);
        for (int row = 0; row < int(std::size(kDetailRows)); ++row) {
            auto* key = new QTableWidgetItem(DQLocalizedString(QString::fromLatin1(kDetailRows[row].label)));
            // Locks the label column; the value column keeps the default flags and stays editable.
            key->setFlags(key->flags() & ~Qt::ItemIsEditable);
            m_detailTable->setItem(row, 0, key);
            m_detailTable->setItem(row, 1, new QTableWidgetItem((*item).*kDetailRows[row].field));
        }
    }
    m_reloadingDetails = false;
}

void DQAmazonSearchWndCtl::detailValueEdited(int row, int column)
{
    const AmazonMusicItemPtr item = selectedItem();
    // Lets through only a user's change in the value column, and checks the row before it is used
    // as an index into kDetailRows.
    if (m_reloadingDetails || column != 1 || !item || row < 0 || row >= int(std::size(kDetailRows)))
        return;
    (*item).*kDetailRows[row].field = m_detailTable->item(row, 1)->text();
    // Reads the product back into the table under the reload flag, so this does not call the slot
    // again.
    reloadDetailTable();
}

void DQAmazonSearchWndCtl::saveLocalDown()
{
    if (!m_audioFile)
        return;
    // The file is changed first, so the main controller receives it with the new values. With no
    // row selected the product is null and this call changes nothing.
    serializeWithMusicItem(selectedItem());
    if (m_mainCtl)
        m_mainCtl->flushEditPanelWithItem(m_audioFile);
}

void DQAmazonSearchWndCtl::serializeWithMusicItem(const AmazonMusicItemPtr& item)
{
    if (!item || !m_audioFile)
        return;
    // A picture that has not loaded, or a product without one, adds no cover to the file.
    if (m_imgViewDetail->isLoaded()) {
        DQCoverItemMaker::appendNewCover(DQCoverItemMaker::shownFrontCover(*m_imgViewDetail),
                                         *m_audioFile);
    }
    // Empty product fields are skipped, so the file keeps its own value where the answer has none.
    for (const auto& [field, key] : kSavedFields)
        if (!((*item).*field).isEmpty())
            m_audioFile->setter(QString::fromLatin1(key), (*item).*field);
    if (!item->numberOfDiscs.isEmpty()) {
        const QString current = m_audioFile->discNumber().value_or(QString());
        // Keeps the file's own disc number and replaces the total: "2/3" with a product of 4 discs
        // becomes "2/4". A missing or non-numeric disc number reads as 0 and gives "0/4".
        const int disc = current.section(QLatin1Char('/'), 0, 0).toInt();
        m_audioFile->setter(QStringLiteral("discNumber"), QStringLiteral("%1/%2").arg(disc).arg(item->numberOfDiscs));
    }
}

void DQAmazonSearchWndCtl::browserDown()
{
    const AmazonMusicItemPtr item = selectedItem();
    // The address comes from the answer: only a web address is handed to the desktop.
    if (item && platform::HttpClient::isWebAddress(QUrl(item->detailPageURL)))
        platform::Workspace::openURL(QUrl(item->detailPageURL));
}

void DQAmazonSearchWndCtl::previousDown()
{
    // The sheet holds no list of files, so stepping is left to the main controller; without one
    // the button does nothing. The same goes for nextDown.
    if (m_mainCtl)
        m_mainCtl->amazonPrevDown();
}

void DQAmazonSearchWndCtl::nextDown()
{
    if (m_mainCtl)
        m_mainCtl->amazonNextDown();
}

void DQAmazonSearchWndCtl::doneDown()
{
    window()->accept();
    // Lets go of the file, after which saveLocalDown does nothing until searchWithAudio supplies
    // another one.
    m_audioFile = nullptr;
}
