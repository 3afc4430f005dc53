/*
 * Serves a table of tag names as a model and builds the pane that shows it. The kFamilies table
 * drives the family columns: their order, headers, file extensions and the tag type used for the
 * lookup. data() turns a column number into its identifier and leaves the cell to
 * objectValueForTableColumn(), where row 0 holds the extensions and row n the key n - 1. The two
 * buttons below the table open a prepared mail.
 */
#include "app/DQTagMapViewCtl.h"

#include "app/core/ZORExtension.h"
#include "engine/ZORTagMap.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

const QString DQSupportMailAddressKey = QStringLiteral("DQSupportMailAddressKey");

namespace {

// The identifier is a tag type in decimal text: it is matched as text and turned into a number
// only to fetch the family's names.
struct FamilyColumn {
    const char* identifier;
    const char* title;
    const char* extensions;
};

// The order here is the column order, starting at column 2 after "num" and "attr". A new line adds
// a column without other changes in this class, provided the tag map knows its type.
const FamilyColumn kFamilies[] = {
    {"2", "ID3v2", "mp3,mkv,avi,tta,aiff,aif,aifc"},
    {"4", "APE", "ape"},
    {"8", "MP4", "m4a,mp4,m4v,3g2,m4r"},
    {"16", "Xiph Comment", "flac,ogg,oga"},
    {"32", "RIFF INFO", "wav"},
    {"64", "ASF", "asf,wmv,wma"},
};

// Null for "num", "attr" and unknown identifiers, which callers use to tell family columns from
// the rest.
const FamilyColumn* familyOf(const QString& identifier)
{
    for (const FamilyColumn& family : kFamilies) {
        if (identifier == QLatin1String(family.identifier))
            return &family;
    }
    return nullptr;
}

} // namespace

// The keys are read once, so the number of rows stays the same for the life of the pane.
DQTagMapViewCtl::DQTagMapViewCtl(QObject* parent)
    : QAbstractTableModel(parent)
    , DQPreferencesPaneCtl(QStringLiteral("tagMap"), QStringLiteral("x-office-spreadsheet"), QStringLiteral("Tags Map"))
    , m_mapKeys(ZORTagMap::sharedMap().getOrderedTagKeys())
{
}

DQTagMapViewCtl::~DQTagMapViewCtl() = default;

const QStringList& DQTagMapViewCtl::columnIdentifiers()
{
    static const QStringList identifiers = [] {
        QStringList list{QStringLiteral("num"), QStringLiteral("attr")};
        for (const FamilyColumn& family : kFamilies)
            list << QString::fromLatin1(family.identifier);
        return list;
    }();
    return identifiers;
}

QString DQTagMapViewCtl::objectValueForTableColumn(const QString& identifier, qsizetype row) const
{
    const FamilyColumn* family = familyOf(identifier);
    if (row == 0) {
        if (identifier == QLatin1String("attr"))
            return DQLocalizedString(QStringLiteral("file format"));
        // In the extensions row the "num" cell stays empty, as it has no family.
        return family ? QString::fromLatin1(family->extensions) : QString();
    }
    // With 3 keys, rows 1 to 3 are valid and read keys 0 to 2; row 4 gives an empty text.
    if (row < 0 || row > m_mapKeys.size())
        return {};
    const QString& key = m_mapKeys.at(row - 1);
    if (identifier == QLatin1String("num"))
        return QString::number(row);
    // A key without a name is shown as itself, and either text then goes through the string table.
    if (identifier == QLatin1String("attr"))
        return DQLocalizedString(ZORTagMap::sharedMap().getTagNameWithKey(key).value_or(key));
    if (!family)
        return {};
    // Column "16" asks for type 16. A type without a table, or a key the family lacks, gives an
    // empty cell.
    const ZORTagMap::TagMapDic* names = ZORTagMap::getTagMapDicWithTagType(identifier.toLongLong());
    return names ? names->value(key) : QString();
}

QUrl DQTagMapViewCtl::mailURL(const QString& body)
{
    const QString address = platform::UserDefaults::standard().stringForKey(DQSupportMailAddressKey).trimmed();
    // Each part is encoded by itself, so that an "&" or "?" in the body cannot begin another mail
    // field; the "@" of the address stays readable. The subject becomes "Orrelby%202".
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject="
                             + QUrl::toPercentEncoding(QStringLiteral("Orrelby 2")) + "&body=" + QUrl::toPercentEncoding(body));
}

void DQTagMapViewCtl::requestMoreTags()
{
    // FullyEncoded keeps escapes such as %20, which the default form of toString() would turn back
    // into spaces.
    ZORExtension::openURLWithUrlString(mailURL(QStringLiteral("I want the app to support more tags:")).toString(QUrl::FullyEncoded));
}

void DQTagMapViewCtl::reportError()
{
    ZORExtension::openURLWithUrlString(mailURL(QStringLiteral("I want report errors of tags:")).toString(QUrl::FullyEncoded));
}

void DQTagMapViewCtl::buildView(QWidget* root)
{
    auto* layout = new QVBoxLayout(root);
    m_tableView = new QTableView(root);
    // The view does not take ownership of its model, so deleting the view leaves this pane alive.
    m_tableView->setModel(this);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_tableView, 1);
    auto* buttons = new QHBoxLayout;
    auto* request = new QPushButton(QStringLiteral("Request More Tags..."), root);
    auto* report = new QPushButton(QStringLiteral("Report an Error..."), root);
    connect(request, &QPushButton::clicked, this, &DQTagMapViewCtl::requestMoreTags);
    connect(report, &QPushButton::clicked, this, &DQTagMapViewCtl::reportError);
    buttons->addStretch();
    buttons->addWidget(request);
    buttons->addWidget(report);
    layout->addLayout(buttons);
}

int DQTagMapViewCtl::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has none; columnCount() follows the same rule.
    return parent.isValid() ? 0 : int(numberOfRowsInTableView());
}

int DQTagMapViewCtl::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant DQTagMapViewCtl::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return objectValueForTableColumn(columnIdentifiers().value(index.column()), index.row());
}

QVariant DQTagMapViewCtl::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("#");
    if (section == 1)
        return DQLocalizedString(QStringLiteral("Field"));
    // Section 2 has identifier "2" and so the title "ID3v2"; an unknown section gets an empty
    // header.
    const FamilyColumn* family = familyOf(columnIdentifiers().value(section));
    return family ? QString::fromLatin1(family->title) : QVariant();
}
