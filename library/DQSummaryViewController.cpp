/*
 * Builds a panel of labels on demand and fills it from one audio file. The view, the label
 * accessors and the flush methods go through buildView() first, so they can be called in any
 * order. flushWithAudioFile() takes tags and sound properties from the file object, reads size and
 * dates from disk at that moment, and leaves the cover to flushImageView(). It also keeps the
 * file, which revealFinderDown() uses later.
 */
#include "library/DQSummaryViewController.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "app/core/ZORExtension.h"
#include "engine/ZORTagMap.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"

#include <QDateTime>
#include <algorithm>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// An invalid date gives an empty text; birthTime() returns one where the file system does not
// record creation times.
QString dateText(const QDateTime& date)
{
    return date.isValid() ? QLocale().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

} // namespace

DQSummaryViewController::DQSummaryViewController(QObject* parent)
    : QObject(parent)
{
}

// A view placed in a parent widget is deleted by that parent, so just a parentless one is deleted
// here. If the parent went first, the QPointer is already null.
DQSummaryViewController::~DQSummaryViewController()
{
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* DQSummaryViewController::view()
{
    buildView();
    return m_view;
}

// Defines one accessor per label: lblSize() returns m_lblSize. Building first matters because the
// label pointers are null until then.
#define DQ_SUMMARY_OUTLET(name)                                                                                        \
    QLabel* DQSummaryViewController::name()                                                                            \
    {                                                                                                                  \
        buildView();                                                                                                   \
        return m_##name;                                                                                               \
    }
DQ_SUMMARY_OUTLET(imgView)
DQ_SUMMARY_OUTLET(lblSummary)
DQ_SUMMARY_OUTLET(lblFilePath)
DQ_SUMMARY_OUTLET(lblTagVer)
DQ_SUMMARY_OUTLET(lblKind)
DQ_SUMMARY_OUTLET(lblSize)
DQ_SUMMARY_OUTLET(lblChannels)
DQ_SUMMARY_OUTLET(lblBitrate)
DQ_SUMMARY_OUTLET(lblSamplerate)
DQ_SUMMARY_OUTLET(lblDateCreated)
DQ_SUMMARY_OUTLET(lblDateModifield)
DQ_SUMMARY_OUTLET(lblDuration)
#undef DQ_SUMMARY_OUTLET

void DQSummaryViewController::buildView()
{
    // The QPointer turns null when the view is destroyed from outside. The next call then builds a
    // new one and overwrites the stale label pointers; the new labels stay empty until the next
    // flush.
    if (m_view)
        return;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQSummaryViewController"));
    auto* layout = new QHBoxLayout(m_view);
    m_imgView = new QLabel;
    m_imgView->setFixedSize(160, 160);
    // The picture is stretched to the fixed square, whatever its own proportions.
    m_imgView->setScaledContents(true);
    layout->addWidget(m_imgView, 0, Qt::AlignTop);

    auto* facts = new QVBoxLayout;
    m_lblSummary = new QLabel;
    facts->addWidget(m_lblSummary);
    auto* form = new QFormLayout;
    // The label is passed as a reference to the member pointer, so one call creates the label,
    // stores it in the member and adds its row. The caption serves as the key for the translation,
    // and the colon is added afterwards.
    const auto addRow = [form](const char* caption, QLabel*& label) {
        label = new QLabel;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(DQLocalizedString(QString::fromLatin1(caption)) + u':', label);
    };
    addRow("Tags", m_lblTagVer);
    addRow("Kind", m_lblKind);
    addRow("Size", m_lblSize);
    addRow("Channels", m_lblChannels);
    addRow("Bit Rate", m_lblBitrate);
    addRow("Sample Rate", m_lblSamplerate);
    addRow("Duration", m_lblDuration);
    addRow("Date Created", m_lblDateCreated);
    addRow("Date Modified", m_lblDateModifield);
    facts->addLayout(form);
    auto* pathRow = new QHBoxLayout;
    m_lblFilePath = new QLabel;
    m_lblFilePath->setWordWrap(true);
    m_lblFilePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathRow->addWidget(m_lblFilePath, 1);
    auto* reveal = new QPushButton(DQLocalizedString(QStringLiteral("Show in Folder")));
    connect(reveal, &QPushButton::clicked, this, &DQSummaryViewController::revealFinderDown);
    pathRow->addWidget(reveal);
    facts->addLayout(pathRow);
    // Attaching this layout last makes m_view the parent of the widgets gathered in it, so they
    // are deleted together with the view.
    layout->addLayout(facts, 1);
}

void DQSummaryViewController::flushWithAudioFile(const ZORAudioFilePtr& file)
{
    buildView();
    // Stored before the null check, so that after emptying the panel revealFinderDown() has no
    // earlier file to show.
    m_audioFile = file;
    if (!file) {
        for (QLabel* label : {m_lblSummary, m_lblTagVer, m_lblKind, m_lblSize, m_lblChannels, m_lblBitrate,
                              m_lblSamplerate, m_lblDateCreated, m_lblDateModifield, m_lblDuration, m_lblFilePath})
            label->setText(QString());
        // The cover label holds a pixmap and not text, so it is cleared apart from the others.
        m_imgView->clear();
        return;
    }
    const QString duration = GlobalFun::getTimeStringBySecond(file->duration());
    // Four lines: title, duration, album, artist. The four texts go into a single arg() call,
    // which replaces the markers in one pass; with chained calls, a title containing "%2" would be
    // taken for a marker.
    m_lblSummary->setText(QStringLiteral("%1\n%2\n%3\n%4")
                              .arg(ZORExtension::convertValueToGEncoding(*file, QStringLiteral("title"), file->title()),
                                   duration,
                                   ZORExtension::convertValueToGEncoding(*file, QStringLiteral("album"), file->album()),
                                   ZORExtension::convertValueToGEncoding(*file, QStringLiteral("artist"), file->artist())));
    const QFileInfo attributes(file->filePath());
    // For a file missing on disk the size reads "0.00 MB" and both dates stay empty, while the
    // fields taken from the file object are still filled.
    const bool readable = !file->filePath().isEmpty() && attributes.exists();
    m_lblTagVer->setText(getTagTypeAndVersion(*file));
    m_lblKind->setText(file->fileKind());
    // Decimal megabytes: 5250000 bytes shows as "5.25 MB".
    m_lblSize->setText(QString::asprintf("%.2f MB", (readable ? double(attributes.size()) : 0.0) / 1000.0 / 1000.0));
    m_lblDuration->setText(duration);
    m_lblBitrate->setText(QStringLiteral("%1 Kbps").arg(file->bitrate()));
    m_lblSamplerate->setText(QStringLiteral("%1 Hz").arg(file->sampleRate()));
    m_lblDateCreated->setText(readable ? dateText(attributes.birthTime()) : QString());
    m_lblDateModifield->setText(readable ? dateText(attributes.lastModified()) : QString());
    // More than two channels also read as stereo; 0 and 1 read as mono.
    m_lblChannels->setText(DQLocalizedString(file->channels() >= 2 ? QStringLiteral("sum_stereo")
                                                                   : QStringLiteral("sum_mono")));
    flushImageView(*file);
    m_lblFilePath->setText(file->filePath());
}

QString DQSummaryViewController::getTagTypeAndVersion(const ZORAudioFile& file)
{
    // The tag type is a set of bits, so one file can name several families. With ID3v1 and ID3v2
    // set, major version 3 and revision 0, the result is "ID3V1,ID3V2.3.0"; with none of the
    // tested bits set it is empty.
    const qint64 bits = file.tagType();
    QStringList names;
    if (bits & ZORTagTypeID3v1)
        names << QStringLiteral("ID3V1");
    if (bits & ZORTagTypeID3v2)
        names << QStringLiteral("ID3V2.%1.%2").arg(file.id3v2MajorVersion()).arg(file.id3v2RevisionVersion());
    if (bits & ZORTagTypeAPE)
        names << QStringLiteral("APE");
    if (bits & ZORTagTypeMP4)
        names << QStringLiteral("MP4");
    if (bits & ZORTagTypeXiphComment)
        names << QStringLiteral("XIPH");
    return names.join(u',');
}

void DQSummaryViewController::flushImageView(const ZORAudioFile& file)
{
    buildView();
    const ZORAudioFile::AlbumImgList& imgs = file.albumImgs();
    if (imgs.isEmpty()) {
        m_imgView->clear();
        return;
    }
    // Type 3 is preferred as the front cover, and the first picture stands in when there is none.
    // Types 4 and 3 show the second picture, types 4 and 0 the first.
    const auto front = std::find_if(imgs.cbegin(), imgs.cend(),
                                    [](const ZORAudioAlbumImgItemPtr& item) { return item->coverType() == 3; });
    const QImage picture = (front != imgs.cend() ? *front : imgs.first())->albumImg();
    // A picture without image data clears the label, so that the cover of the previous file does
    // not remain.
    if (picture.isNull())
        m_imgView->clear();
    else
        m_imgView->setPixmap(QPixmap::fromImage(picture));
}

void DQSummaryViewController::revealFinderDown()
{
    // Does nothing before a file is set, after a null flush, or for a file without a path.
    if (m_audioFile && !m_audioFile->filePath().isEmpty())
        platform::Workspace::revealInFileManager(m_audioFile->filePath());
}
