/*
 * Fills a popover with one custom tag, checks what the user enters and hands it to the finish
 * delegate. The owner calls setTagKey first and setTagType after it, because setTagKey resets the
 * kind to the first entry. Both name checks ask the data source for the files anew and reduce them
 * to the set of their tag formats, so a name has to suit each format in the selection. The finish
 * delegate hears of the result; neither Done nor Cancel hides the window here.
 */
#include "Editor/DQInputCustomTagViewCtl.h"

#include "DQUIKit/DQPrompter.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORXiphCommentFile.h"
#include "engine/ZORMp3TagSettings.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

const QString DQInputCustomTagViewCtl::HelpHostKey = QStringLiteral("DQTagMappingHelpHost");

namespace {

// The tag format a file of that kind keeps its custom fields in.
qint64 tagFormatOf(qint32 fileType)
{
    switch (fileType) {
    case ZORFileTypeMP4:
        return ZORTagTypeMP4;
    case ZORFileTypeAPE:
    case ZORFileTypeMPC:
        return ZORTagTypeAPE;
    case ZORFileTypeFLAC:
        // FLAC is the one kind whose format depends on a preference: 1 means Xiph comments, any
        // other value ID3v2. The name checks therefore follow the current setting on each call.
        return ZORMp3TagSettings::sharedSettings().preferedFlacTagFmt() == 1 ? ZORTagTypeXiphComment : ZORTagTypeID3v2;
    case ZORFileTypeOgg:
        return ZORTagTypeXiphComment;
    default:
        return ZORTagTypeID3v2;
    }
}

// Compares UTF-16 code units with both bounds included. An empty name passes, so a caller that
// needs a minimum length must test it separately.
bool allCharactersIn(const QString& name, char16_t first, char16_t last)
{
    return std::all_of(name.cbegin(), name.cend(), [&](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

// Why a tag format cannot keep a custom field of that name, by the rules its writer applies (a
// name they refuse is dropped or makes the save refuse); none when it can.
std::optional<QString> unstorableNameReason(qint64 format, const QString& name)
{
    switch (format) {
    case ZORTagTypeMP4:
        // The result serves only as a yes or no here; the entry later goes to the delegate under
        // the name as typed.
        if (ZORM4AAudioFile::customItemName(name))
            return std::nullopt;
        return QStringLiteral("MP4 files cannot keep a custom tag named \u201c%1\u201d: a name with a colon must have "
                              "the form \u201c----:mean:name\u201d, with exactly two colons.")
            .arg(name);
    case ZORTagTypeAPE: {
        const QStringList reserved{QStringLiteral("ID3"), QStringLiteral("TAG"), QStringLiteral("OggS"),
                                   QStringLiteral("MP+")};
        // All three conditions must hold. "X" fails on its length, "id3" fits the length and the
        // range but matches a reserved word without regard to case, and "TAGS" passes because the
        // reserved words are compared whole.
        if (name.size() >= 2 && name.size() <= 255 && allCharactersIn(name, 0x20, 0x7E)
            && !reserved.contains(name, Qt::CaseInsensitive))
            return std::nullopt;
        return QStringLiteral("APE tags need a name of 2 to 255 plain ASCII characters, other than \u201cID3\u201d, "
                              "\u201cTAG\u201d, \u201cOggS\u201d and \u201cMP+\u201d.");
    }
    case ZORTagTypeXiphComment:
        if (ZORXiphCommentFile::canHoldName(name))
            return std::nullopt;
        return QStringLiteral("Vorbis comments need a name of plain ASCII characters without \u201c=\u201d or "
                              "\u201c~\u201d.");
    default:
        // A tab or a line break in the name is refused, while letters beyond ASCII pass. An empty
        // name would pass too, so doneClicked rejects that before it gets here.
        if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return std::nullopt;
        return QStringLiteral("ID3v2 tags cannot keep a custom tag name with control characters.");
    }
}

bool isID3v2Kind(qint32 fileType)
{
    // Narrower than the ID3v2 result of tagFormatOf: a FLAC file counts as false here even when
    // the preference puts its tags in ID3v2, so the choice of kind stays off for it.
    return fileType == ZORFileTypeMPEG || fileType == ZORFileTypeAIFF || fileType == ZORFileTypeWAV;
}

} // namespace

DQInputCustomTagViewCtl::DQInputCustomTagViewCtl(QObject* parent)
    : QObject(parent)
{
}

DQInputCustomTagViewCtl::~DQInputCustomTagViewCtl()
{
    // The window is created without a parent, so this object has to delete it. The QPointer turns
    // null if the window was destroyed earlier, and deleting null does nothing.
    delete m_view;
}

QFrame* DQInputCustomTagViewCtl::view()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Later calls return the same window, so the field pointers stay valid. If the window was
    // destroyed elsewhere, the QPointer is null and the code below builds a new one and sets the
    // field pointers again.
    if (m_view)
        return m_view;
    m_view = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    m_view->setFrameShape(QFrame::StyledPanel);
    // The layout belongs to the window and gives it the widgets added below as children, which is
    // why they are created without a parent and never deleted one by one.
    auto* form = new QFormLayout(m_view);
    m_lblTagKey = new QLineEdit;
    m_txtViewValue = new QPlainTextEdit;
    m_txtViewValue->setFixedHeight(90);
    m_view->setMinimumWidth(320);
    m_pbtnType = new QComboBox;
    // The order matters: the index is the tagType that setTagType takes and inputCtlDidFinish
    // passes on, 0 for plain text and 1 for a web address. An entry put in front would shift both.
    m_pbtnType->addItems({DQLocalizedString(QStringLiteral("Normal Text")), DQLocalizedString(QStringLiteral("Web Url"))});
    form->addRow(DQLocalizedString(QStringLiteral("Tag Key")), m_lblTagKey);
    form->addRow(DQLocalizedString(QStringLiteral("Tag Value")), m_txtViewValue);
    form->addRow(DQLocalizedString(QStringLiteral("Tag Type")), m_pbtnType);
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("?"));
    auto* cancel = new QPushButton(DQLocalizedString(QStringLiteral("Cancel")));
    auto* done = new QPushButton(DQLocalizedString(QStringLiteral("Done")));
    done->setDefault(true);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    form->addRow(buttons);
    connect(help, &QPushButton::clicked, this, &DQInputCustomTagViewCtl::helpClicked);
    connect(cancel, &QPushButton::clicked, this, &DQInputCustomTagViewCtl::cancelClicked);
    connect(done, &QPushButton::clicked, this, &DQInputCustomTagViewCtl::doneClicked);
    // A default button acts only inside a dialog; the popover is a window of its own.
    connect(m_lblTagKey, &QLineEdit::returnPressed, this, &DQInputCustomTagViewCtl::doneClicked);
    m_view->installEventFilter(this);
    return m_view;
}

QList<ZORAudioFilePtr> DQInputCustomTagViewCtl::getSourceFiles() const
{
    // Without a data source the list is empty, so there are no formats to check and doneClicked
    // accepts any name that is not empty.
    return m_dataSource ? m_dataSource->inputCustomTagCtlGetAudioFiles(this)
                        : QList<ZORAudioFilePtr>();
}

bool DQInputCustomTagViewCtl::isMP3File() const
{
    const QList<ZORAudioFilePtr> files = getSourceFiles();
    return std::all_of(files.begin(), files.end(), [](const ZORAudioFilePtr& file) { return isID3v2Kind(file->eumFileType()); });
}

QMap<qint64, const ZORTagMap::TagMapDic*> DQInputCustomTagViewCtl::getTagMapDic() const
{
    QMap<qint64, const ZORTagMap::TagMapDic*> formats;
    for (const ZORAudioFilePtr& file : getSourceFiles()) {
        const qint64 format = tagFormatOf(file->eumFileType());
        // One entry per format is enough, however many files use it: three MP4 files and one Ogg
        // file give two entries. The maps are only pointed to, not owned, and a null one is
        // skipped in isStandardTagName.
        if (!formats.contains(format))
            formats.insert(format, ZORTagMap::getTagMapDicWithTagType(format));
    }
    return formats;
}

bool DQInputCustomTagViewCtl::isStandardTagName(const QString& name) const
{
    const QMap<qint64, const ZORTagMap::TagMapDic*> formats = getTagMapDic();
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        if (!it.value())
            continue;
        const Qt::CaseSensitivity cs =
            it.key() == ZORTagTypeAPE || it.key() == ZORTagTypeXiphComment ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (const QString& native : *it.value()) {
            if (native.compare(name, cs) == 0)
                return true;
        }
    }
    return false;
}

void DQInputCustomTagViewCtl::setTagKey(const QString& tagKey, const std::optional<QString>& tagValue)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Builds the window if needed, since the fields set next are null until then.
    view();
    m_lblTagKey->setText(tagKey);
    m_txtViewValue->setPlainText(tagValue.value_or(QString()));
    // doneClicked reads this flag to tell a typed value from an untouched one, so it must be
    // cleared after the text is filled in.
    m_txtViewValue->document()->setModified(false);
    // An empty string is still a common value; only an absent one marks the row as differing.
    m_valueDiffers = !tagValue.has_value();
    const bool offerKinds = tagValue.has_value() && isMP3File();
    m_pbtnType->setCurrentIndex(0);
    m_pbtnType->setEnabled(offerKinds);
}

void DQInputCustomTagViewCtl::setTagType(qint32 tagType)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    // A number outside the list leaves the current choice as it is. The index can also be set
    // while the box is disabled, so a kind can be shown that the user cannot change.
    if (tagType >= 0 && tagType < m_pbtnType->count())
        m_pbtnType->setCurrentIndex(tagType);
}

void DQInputCustomTagViewCtl::setTagKeyEditable(bool editable)
{
    view();
    // Read-only rather than disabled, so that the name can still be selected and copied.
    m_lblTagKey->setReadOnly(!editable);
    // Typing goes where the popover wants an entry once it is shown.
    if (editable)
        m_lblTagKey->setFocus();
    else
        m_txtViewValue->setFocus();
}

// Checks run from the simplest to the most specific: empty, not storable, standard field. Each
// refusal returns before the delegate is told, so the entry stays in the popover for correction.
void DQInputCustomTagViewCtl::doneClicked()
{
    view();
    const QString name = m_lblTagKey->text();
    if (name.isEmpty()) {
        DQPrompter::current().runWarning(QStringLiteral("The \"Tag Key\" is required!"), QString(), {QStringLiteral("OK")});
        return;
    }
    const QMap<qint64, const ZORTagMap::TagMapDic*> formats = getTagMapDic();
    // One refusing format is enough. For MP3 and APE files together, the name "X" suits ID3v2 but
    // is too short for APE, so the entry is refused with the APE reason.
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        if (const std::optional<QString> reason = unstorableNameReason(it.key(), name)) {
            DQPrompter::current().runWarning(*reason, QString(), {QStringLiteral("OK")});
            return;
        }
    }
    if (isStandardTagName(name)) {
        const QString message = QStringLiteral("The \"Tag Key\" you input \"%1\" is confict with standardized tags,"
                                               "Please enter a new \"Tag Key\"!")
                                    .arg(name);
        DQPrompter::current().runWarning(message, QString(), {QStringLiteral("OK")});
        return;
    }
    if (!m_finishDelegate)
        return;
    // Passing the empty box on would hand over an empty text in place of the differing values, so
    // an untouched box ends as a cancel. A changed name is dropped with it.
    if (m_valueDiffers && !m_txtViewValue->document()->isModified()) {
        m_finishDelegate->inputDidCancel();
        return;
    }
    // A disabled box still supplies its index, which is then the one left by setTagKey or
    // setTagType.
    m_finishDelegate->inputCtlDidFinish(name, m_txtViewValue->toPlainText(), m_pbtnType->currentIndex());
}

bool DQInputCustomTagViewCtl::eventFilter(QObject* watched, QEvent* event)
{
    // Escape, which the fields leave to their window, cancels as in a dialog.
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelClicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DQInputCustomTagViewCtl::cancelClicked()
{
    if (m_finishDelegate)
        m_finishDelegate->inputDidCancel();
}

void DQInputCustomTagViewCtl::helpClicked()
{
    // Only the host is configurable; scheme, path and query are fixed below. The setting must hold
    // a bare host name, without scheme or path.
    const QString host = platform::UserDefaults::standard().stringForKey(HelpHostKey);
    if (host.isEmpty()) {
        DQPrompter::current().runWarning(DQLocalizedString(QStringLiteral("No address is set for the tag mapping help.")),
                                         QString(), {QStringLiteral("OK")});
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/index.php"));
    url.setQuery(QUrlQuery{{QStringLiteral("title"), QStringLiteral("Tag_Mapping")}});
    platform::Workspace::openURL(url);
}
