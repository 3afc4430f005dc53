/*
 * Edits three suggestion lists of a shared manager in one text box, one list at a time. A table
 * ties each pop-up index to the manager's getter and setter and to the word its notification
 * carries. Switching lists stores the text into the manager before the next list replaces it, and
 * commitEditing stores the shown list and then archives the manager.
 */
#include "app/DQCustomListViewCtl.h"

#include "Editor/DQItemsListCustomMgr.h"
#include "app/core/DQAppNotifications.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct ListOfKind {
    const char* userInfo;
    const QStringList& (DQItemsListCustomMgr::*get)() const;
    void (DQItemsListCustomMgr::*set)(const QStringList&);
};

// Rows are found by index, so their order has to match ListKind and the pop-up's items.
const ListOfKind kLists[] = {
    {"genre", &DQItemsListCustomMgr::aryGenres, &DQItemsListCustomMgr::setAryGenres},
    {"mood", &DQItemsListCustomMgr::aryMood, &DQItemsListCustomMgr::setAryMood},
    {"mediakind", &DQItemsListCustomMgr::aryMediaKind, &DQItemsListCustomMgr::setAryMediaKind},
};

const ListOfKind* listOfKind(int kind)
{
    // A combo box without a current item reports -1, which gives null here instead of reading
    // outside the table.
    return kind >= 0 && kind < int(std::size(kLists)) ? &kLists[kind] : nullptr;
}

} // namespace

DQCustomListViewCtl::DQCustomListViewCtl(QObject* parent)
    : QObject(parent)
    , DQPreferencesPaneCtl(QStringLiteral("CustomListSetting"), QStringLiteral("view-list-details"), QStringLiteral("Custom Lists"))
{
}

DQCustomListViewCtl::~DQCustomListViewCtl() = default;

void DQCustomListViewCtl::buildView(QWidget* root)
{
    auto* layout = new QVBoxLayout(root);
    m_pbtnType = new QComboBox(root);
    m_pbtnType->addItems({DQLocalizedString(QStringLiteral("Genre")), DQLocalizedString(QStringLiteral("Mood")),
                          DQLocalizedString(QStringLiteral("Media Kind"))});
    m_itemsTextView = new QPlainTextEdit(root);
    layout->addWidget(m_pbtnType);
    layout->addWidget(m_itemsTextView, 1);
    // Qt emits activated for the user's picks and not for setCurrentIndex. Picking the same item
    // again stores the list and shows it anew.
    connect(m_pbtnType, &QComboBox::activated, this, &DQCustomListViewCtl::pbtnClicked);
    awakeFromNib();
}

void DQCustomListViewCtl::awakeFromNib()
{
    if (isViewLoaded())
        showList(m_pbtnType->currentIndex());
}

void DQCustomListViewCtl::pbtnClicked()
{
    if (!isViewLoaded())
        return;
    // The order matters: showList overwrites both the text and m_shownKind, which this call still
    // needs to store the edit under the right list.
    storeShownList();
    showList(m_pbtnType->currentIndex());
}

void DQCustomListViewCtl::storeShownList() { storeList(m_shownKind, splitItems(m_itemsTextView->toPlainText())); }

void DQCustomListViewCtl::showList(int kind)
{
    const ListOfKind* list = listOfKind(kind);
    if (!list)
        return;
    m_shownKind = kind;
    m_itemsTextView->setPlainText((DQItemsListCustomMgr::sharedMgr().*list->get)().join(QLatin1Char('\n')));
}

QStringList DQCustomListViewCtl::splitItems(const QString& text)
{
    // Three lines with an empty middle one give three entries, and an empty text gives one empty
    // entry, not an empty list.
    return text.split(QLatin1Char('\n'));
}

bool DQCustomListViewCtl::storeList(int kind, const QStringList& items)
{
    const ListOfKind* list = listOfKind(kind);
    DQItemsListCustomMgr& manager = DQItemsListCustomMgr::sharedMgr();
    // An unchanged list ends here, so merely switching back and forth posts no notification.
    if (!list || (manager.*list->get)() == items)
        return false;
    (manager.*list->set)(items);
    platform::NotificationCenter::defaultCenter().post(
        DQCustomListItemsChangedNotification, nullptr,
        {{DQCustomListNotiUInfoKey, QString::fromLatin1(list->userInfo)}});
    return true;
}

bool DQCustomListViewCtl::commitEditing()
{
    if (isViewLoaded())
        storeShownList();
    // Archived even if the view was never built, since the static storeList can change the manager
    // without it.
    DQItemsListCustomMgr::sharedMgr().archiveToLocal();
    return true;
}
