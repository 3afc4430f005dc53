/*
 * Builds the right-click menu of one artwork cell and routes each entry to a virtual action that a
 * subclass supplies. Every request deletes the last menu and asks the subclass again for the save
 * title and the ticked type, so a returned menu, and its cover-type submenu, last only until the
 * next request or the cell's end.
 */
#include "Editor/DQBaseArtworkCollectionViewItem.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QActionGroup>
#include <QMenu>

DQBaseArtworkCollectionViewItem::DQBaseArtworkCollectionViewItem(DQArtworkCollectionViewImageItemDelegate* auidoDS,
                                                                 QObject* parent)
    : QObject(parent)
    , m_auidoDS(auidoDS)
{
}

DQBaseArtworkCollectionViewItem::~DQBaseArtworkCollectionViewItem()
{
    // The menu is made without a parent widget, so nothing else deletes it.
    delete m_menu;
}

QMenu* DQBaseArtworkCollectionViewItem::menuForRightClickEvent()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    delete m_menu;
    m_menu = new QMenu;
    QObject::connect(m_menu->addAction(saveTitle()), &QAction::triggered, this, [this] { saveImageToLocal(); });
    m_coverTypeMenu = m_menu->addMenu(DQLocalizedString(QStringLiteral("Cover Type")));
    auto* group = new QActionGroup(m_coverTypeMenu);
    const std::optional<qint64> ticked = tickedCoverType();
    for (qint64 type = ZORCoverArtTypeOther; type <= ZORCoverArtTypePublisherLogo; ++type) {
        QAction* item = m_coverTypeMenu->addAction(ZORAudioAlbumImgItem::getCoverTypeName(type));
        item->setCheckable(true);
        // An empty optional equals no number, so a cell without a type leaves every entry
        // unticked.
        item->setChecked(ticked == type);
        item->setData(type);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, this, [this, type] { coverTypeItemClicked(type); });
    }
    m_menu->addSeparator();
    QObject::connect(m_menu->addAction(DQLocalizedString(QStringLiteral("Delete"))), &QAction::triggered, this,
                     [this] { deleteClicked(); });
    return m_menu;
}
