/*
 * Keeps a list of folders in step with bookmarks in the user defaults and shows it as a one-column
 * table. Loading the view fills the list from the store; an addition goes to both, while a removal
 * changes the list alone until commitEditing() rewrites the store. A separate static path finds
 * output folders that cannot be written, asks the user to choose them and passes the choices to
 * the most recent pane. Paths are compared in one normalised spelling throughout the list.
 */
#include "DQUIKit/DQTrustedPathViewCtl.h"

#include "DQUIKit/DQPrompter.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Bookmark/Bookmark.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <unistd.h>

const QString BookmarksKey = QStringLiteral("BookmarksKey");

namespace {

// The guarded pointer turns null when the pane it names is destroyed; an older pane that is still
// alive does not take its place.
QPointer<DQTrustedPathViewCtl>& shared()
{
    static QPointer<DQTrustedPathViewCtl> instance;
    return instance;
}

std::function<bool(const QString&)>& writableTest()
{
    static std::function<bool(const QString&)> test;
    return test;
}

bool isFolderWritable(const QString& folder)
{
    // An installed test replaces the system check for the whole process. Without one, access()
    // decides, and it also fails for a folder that does not exist.
    if (writableTest())
        return writableTest()(folder);
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// One spelling per folder, so that "/a/b/" and "/a/b" count as the same.
QString normalizedPath(const QUrl& url)
{
    // A URL that is not a local file gives an empty path, which addToBookmarkWithURL() rejects.
    const QString path = url.toLocalFile();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QVariantList storedBookmarks()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(BookmarksKey);
    // A missing value or one of another type counts as an empty store.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    return value.toList();
}

void storeBookmarks(const QVariantList& bookmarks)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(BookmarksKey, bookmarks);
    defaults.synchronize();
}

bool containsPath(const QList<QUrl>& urls, const QString& path)
{
    // Only the list's entries are normalised here, so the path passed in must already have that
    // spelling to match.
    return std::any_of(urls.begin(), urls.end(), [&](const QUrl& u) { return normalizedPath(u) == path; });
}

// The path less its last component, as the folder of a file is named.
QString folderOfPath(QString path)
{
    // "/a/b/" loses its last slash and gives "/a"; "/f" gives "/"; a bare "name" has no folder and
    // gives an empty string. The size check keeps "/" itself from being chopped away.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Limits how many folder choosers one call can put before the user.
constexpr int kMaxFoldersToAuthorize = 5;

} // namespace

DQTrustedPathViewCtl::DQTrustedPathViewCtl(QObject* parent)
    : QAbstractTableModel(parent)
{
    shared() = this;
}

DQTrustedPathViewCtl::~DQTrustedPathViewCtl()
{
    // The view goes first, while the model its table reads is still whole. The guarded pointer is
    // null if someone else has already deleted the view.
    delete m_view;
}

DQTrustedPathViewCtl* DQTrustedPathViewCtl::sharedInstance()
{
    return shared();
}

QString DQTrustedPathViewCtl::identifier() const
{
    return QStringLiteral("TrustedViewController");
}

QIcon DQTrustedPathViewCtl::toolbarItemImage() const
{
    return QIcon(QStringLiteral(":/DQUIKit/prefs_paths.png"));
}

QString DQTrustedPathViewCtl::toolbarItemLabel() const
{
    return DQLocalizedString(QStringLiteral("Trusted Paths"));
}

QList<QUrl> DQTrustedPathViewCtl::restoreDefaultsBookmarks()
{
    QList<QUrl> result;
    for (const QVariant& element : storedBookmarks()) {
        // An element that is not a byte array is skipped, as is a bookmark that does not resolve
        // or is stale. The store itself is left unchanged.
        if (element.typeId() != QMetaType::QByteArray)
            continue;
        bool stale = false;
        const auto path = platform::Bookmark::resolve(element.toByteArray(), &stale);
        if (!path || stale)
            continue;
        // Skipping a repeated folder here also keeps access from being started twice for it.
        if (containsPath(result, *path)) {
            qCDebug(DQLog).noquote() << "已经存在";
            continue;
        }
        result << QUrl::fromLocalFile(*path);
        platform::Bookmark::startAccessing(*path);
        qCDebug(DQLog).noquote() << QStringLiteral("--- %1").arg(*path);
        qCDebug(DQLog).noquote() << QStringLiteral("--- %1").arg(int(QFileInfo(*path).isReadable()));
    }
    return result;
}

QWidget* DQTrustedPathViewCtl::view()
{
    // The view is built on first use and then reused; if it was deleted meanwhile, the pointer is
    // null and a new one is built.
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQTrustedPathViewCtl"));
    m_view->resize(520, 320);

    m_tableView = new QTableView(m_view);
    m_tableView->setObjectName(QStringLiteral("_tableView"));
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* add = new QPushButton(QStringLiteral("+"), m_view);
    add->setObjectName(QStringLiteral("btnAddFolder"));
    connect(add, &QPushButton::clicked, this, &DQTrustedPathViewCtl::addFolderDown);
    auto* remove = new QPushButton(QStringLiteral("-"), m_view);
    remove->setObjectName(QStringLiteral("btnRemoveFolder"));
    connect(remove, &QPushButton::clicked, this, &DQTrustedPathViewCtl::removeFolderDown);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(m_view);
    layout->addWidget(m_tableView, 1);
    layout->addLayout(buttons);

    // This comes last because it needs the table view to exist.
    awakeFromNib();
    return m_view;
}

void DQTrustedPathViewCtl::awakeFromNib()
{
    m_tableView->setModel(this);
    beginResetModel();
    // The list is replaced, not extended, so building the view a second time does not double the
    // rows.
    m_aryItems.clear();
    m_aryItems << restoreDefaultsBookmarks();
    endResetModel();
}

void DQTrustedPathViewCtl::addToBookmarkWithURL(const QUrl& url)
{
    // The list belongs to the main thread; a worker's addition is handed over to it.
    if (!platform::Dispatch::isMainThread()) {
        // The guarded pointer is tested on the main thread, so the addition is dropped if the pane
        // has gone by then.
        platform::Dispatch::mainAsync([self = QPointer<DQTrustedPathViewCtl>(this), url] {
            if (self)
                self->addToBookmarkWithURL(url);
        });
        return;
    }
    const QString path = normalizedPath(url);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (containsPath(m_aryItems, path)) {
        qCDebug(DQLog).noquote() << "已经存在";
        return;
    }
    // The new row's index equals the old size: with three folders, row 3 is announced before the
    // list grows, as the model protocol requires.
    beginInsertRows({}, int(m_aryItems.size()), int(m_aryItems.size()));
    m_aryItems << QUrl::fromLocalFile(path);
    endInsertRows();

    // The bookmark is appended to what is stored, not built from the list, so folders the list
    // does not hold stay in the store. If no bookmark data can be made, the folder stays in the
    // list only.
    QVariantList bookmarks = storedBookmarks();
    const QByteArray data = GlobalFun::BookmarkDataForURL(url);
    if (!data.isEmpty())
        bookmarks << data;
    storeBookmarks(bookmarks);
}

void DQTrustedPathViewCtl::addToBookmarkWithPath(const QString& path)
{
    addToBookmarkWithURL(QUrl::fromLocalFile(path));
}

bool DQTrustedPathViewCtl::commitEditing()
{
    // The store is replaced by what the list holds, so view() must have restored the list first or
    // the stored folders are lost. A folder that no longer exists is left out of the store but
    // keeps its row.
    QVariantList bookmarks;
    for (const QUrl& url : std::as_const(m_aryItems)) {
        if (!QFileInfo::exists(normalizedPath(url)))
            continue;
        const QByteArray data = GlobalFun::BookmarkDataForURL(url);
        if (!data.isEmpty())
            bookmarks << data;
    }
    storeBookmarks(bookmarks);
    return true;
}

void DQTrustedPathViewCtl::addFolderDown()
{
    // The pane may be destroyed before the answer arrives, hence the guarded pointer in the
    // callback.
    DQPrompter::current().chooseFolders(view()->window(), [self = QPointer<DQTrustedPathViewCtl>(this)](const QStringList& folders) {
        if (!self)
            return;
        for (const QString& folder : folders)
            self->addToBookmarkWithPath(folder);
        self->reloadTable();
    });
}

void DQTrustedPathViewCtl::removeFolderDown()
{
    if (!m_tableView)
        return;
    // The selection is read before the reset, which clears it.
    QList<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows << index.row();
    // Rows are removed from the highest down so that the remaining numbers stay right: for rows 1
    // and 3, removing 1 first would move the folder at 3 to 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    beginResetModel();
    for (int row : std::as_const(rows))
        m_aryItems.removeAt(row);
    endResetModel();
}

void DQTrustedPathViewCtl::reloadTable()
{
    beginResetModel();
    endResetModel();
}

bool DQTrustedPathViewCtl::tryToAuthorizeFoldeWithFileList(const QStringList& filePaths)
{
    QStringList folders;
    QString message;
    for (const QString& file : filePaths) {
        // Files after the fifth folder found are not examined, so a true result says nothing about
        // them.
        if (folders.size() >= kMaxFoldersToAuthorize)
            break;
        const QString folder = folderOfPath(file);
        if (folder.isEmpty() || isFolderWritable(folder) || folders.contains(folder))
            continue;
        folders << folder;
        // The message names the first file found in each folder, not the folder itself.
        message += QStringLiteral("\"%1\"\n").arg(file);
    }
    if (folders.isEmpty())
        return true;

    QString informative = DQLocalizedString(
        QStringLiteral("The origin folder of output file: \n%@ is not accessable by the app,Please authorize it"));
    // The translated text carries a "%@" mark, which QString::arg() does not recognise, so it is
    // replaced by hand.
    informative.replace(QStringLiteral("%@"), message);
    const QString authorize = DQLocalizedString(QStringLiteral("Authorize"));
    auto& prompter = DQPrompter::current();
    if (prompter.runWarning(DQLocalizedString(QStringLiteral("Warnning!")), informative,
                            {authorize, DQLocalizedString(QStringLiteral("Cancel"))})
        != 0)
        return false;
    for (const QString& folder : std::as_const(folders)) {
        const auto chosen = prompter.chooseFolder(authorize, folder);
        // Cancelling one chooser ends the whole call, but folders chosen before it stay added.
        if (!chosen)
            return false;
        if (auto* pane = sharedInstance())
            pane->addToBookmarkWithPath(*chosen);
    }
    return true;
}

void DQTrustedPathViewCtl::setFolderWritableTest(std::function<bool(const QString&)> test)
{
    writableTest() = std::move(test);
}

int DQTrustedPathViewCtl::rowCount(const QModelIndex& parent) const
{
    // A flat table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_aryItems.size());
}

int DQTrustedPathViewCtl::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DQTrustedPathViewCtl::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_aryItems.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return normalizedPath(m_aryItems.at(index.row()));
}
