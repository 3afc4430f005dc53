/*
 * Builds the MBMetadata object tree from the XML of a web-service answer and computes a few values
 * over it. metadataWithXml parses the bytes, checks the root element and passes it to MBXmlReader,
 * whose read overloads descend element by element through the childNamed and readList helpers. A
 * missing element travels down as a null QDomElement, from which each helper yields empty text,
 * zero or no children, so the readers need few presence checks. Failure is reported only for the
 * document as a whole, not for absent parts.
 */
#include "platform/MusicBrainz/MBMetadata.h"

#include <QDomDocument>

namespace {

// Element names are matched by their local name, so the answers' default namespace and any
// prefix are both read.
QDomElement childNamed(const QDomElement& parent, QStringView name)
{
    // Only direct children are searched, so a recording's "title" is not confused with that of a
    // release nested in it. The first match wins.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == name || (e.localName().isEmpty() && e.tagName() == name))
            return e;
    // The null element can be passed on to further lookups, which lets callers chain them without
    // a check.
    return {};
}

QList<QDomElement> childrenNamed(const QDomElement& parent, QStringView name)
{
    QList<QDomElement> found;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == name || (e.localName().isEmpty() && e.tagName() == name))
            found.append(e);
    return found;
}

QString textOf(const QDomElement& parent, QStringView name)
{
    return childNamed(parent, name).text();
}

qint64 numberOf(const QDomElement& parent, QStringView name)
{
    // Missing or non-numeric text gives 0, so an absent length cannot be told from a length of
    // zero.
    return textOf(parent, name).trimmed().toLongLong();
}

// Appends one T for each matching child, in document order. Existing elements stay, so several
// calls can fill one list. The element is mutable only while read fills it; the list then holds it
// as const.
template <class T, class Read>
void readList(MBList<T>& list, const QDomElement& listElement, QStringView elementName, Read read)
{
    for (const QDomElement& e : childrenNamed(listElement, elementName)) {
        auto element = std::make_shared<T>();
        read(*element, e);
        list.append(std::move(element));
    }
}

} // namespace

// The model classes name this class as a friend because their fields have no setters. The read
// overloads call each other in a cycle (release, medium, track, recording, release), which ends
// where the document's nesting ends: a null element gives empty lists and so no further calls.
class MBXmlReader {
public:
    static void read(MBArtist& artist, const QDomElement& e)
    {
        artist.m_Id = e.attribute(QStringLiteral("id"));
        artist.m_Name = textOf(e, u"name");
        artist.m_SortName = textOf(e, u"sort-name");
    }

    static void read(MBArtistCredit& credit, const QDomElement& e)
    {
        // MBArtistCredit is itself the list being filled. The credited name is a direct child of
        // name-credit, while the artist's own name sits one level deeper, inside artist.
        readList(credit, e, u"name-credit", [](MBNameCredit& name, const QDomElement& n) {
            read(name.m_Artist, childNamed(n, u"artist"));
            name.m_Name = textOf(n, u"name");
            name.m_JoinPhrase = n.attribute(QStringLiteral("joinphrase"));
        });
    }

    static void readRelations(MBList<MBRelation>& relations, const QDomElement& owner)
    {
        // An owner may carry several relation lists; they are joined into one, and only each
        // relation's own type tells them apart.
        for (const QDomElement& list : childrenNamed(owner, u"relation-list"))
            readList(relations, list, u"relation", [](MBRelation& relation, const QDomElement& r) {
                relation.m_Type = r.attribute(QStringLiteral("type"));
                read(relation.m_Artist, childNamed(r, u"artist"));
                const QDomElement work = childNamed(r, u"work");
                relation.m_Work.m_Id = work.attribute(QStringLiteral("id"));
                // A work has relations of its own, so this recurses. A relation without a work
                // passes a null element here, which holds no lists and stops the descent.
                readRelations(relation.m_Work.m_RelationList, work);
            });
    }

    static void read(MBRecording& recording, const QDomElement& e)
    {
        recording.m_Id = e.attribute(QStringLiteral("id"));
        recording.m_Title = textOf(e, u"title");
        read(recording.m_ArtistCredit, childNamed(e, u"artist-credit"));
        readList(recording.m_ReleaseList, childNamed(e, u"release-list"), u"release",
                 [](MBRelease& release, const QDomElement& r) { read(release, r); });
        readList(recording.m_IsrcList, childNamed(e, u"isrc-list"), u"isrc",
                 [](MBIsrc& isrc, const QDomElement& i) { isrc.m_Id = i.attribute(QStringLiteral("id")); });
        readRelations(recording.m_RelationList, e);
    }

    static void read(MBRelease& release, const QDomElement& e)
    {
        release.m_Id = e.attribute(QStringLiteral("id"));
        release.m_Title = textOf(e, u"title");
        release.m_Date = textOf(e, u"date");
        release.m_Asin = textOf(e, u"asin");
        release.m_Barcode = textOf(e, u"barcode");
        release.m_Country = textOf(e, u"country");
        release.m_Status = textOf(e, u"status");
        read(release.m_ArtistCredit, childNamed(e, u"artist-credit"));
        readList(release.m_LabelInfoList, childNamed(e, u"label-info-list"), u"label-info",
                 [](MBLabelInfo& info, const QDomElement& l) {
                     info.m_CatalogNumber = textOf(l, u"catalog-number");
                     info.m_Label.m_Name = textOf(childNamed(l, u"label"), u"name");
                 });
        readList(release.m_MediumList, childNamed(e, u"medium-list"), u"medium",
                 [](MBMedium& medium, const QDomElement& m) {
                     medium.m_Position = numberOf(m, u"position");
                     medium.m_Format = textOf(m, u"format");
                     // The hidden track before the first one, the audio tracks and the data
                     // tracks after them all count as tracks of the medium.
                     const QDomElement pregap = childNamed(m, u"pregap");
                     // Unlike the readList calls, this reads a single element, so without the
                     // check each medium lacking a pregap would gain an empty track.
                     if (!pregap.isNull()) {
                         auto track = std::make_shared<MBTrack>();
                         read(*track, pregap);
                         medium.m_TrackList.append(std::move(track));
                     }
                     // The order of the two names keeps data tracks behind the audio tracks in the
                     // shared list.
                     for (QStringView list : {u"track-list", u"data-track-list"})
                         readList(medium.m_TrackList, childNamed(m, list), u"track",
                                  [](MBTrack& track, const QDomElement& t) { read(track, t); });
                 });
        const QDomElement group = childNamed(e, u"release-group");
        release.m_ReleaseGroup.m_Id = group.attribute(QStringLiteral("id"));
        release.m_ReleaseGroup.m_Type = group.attribute(QStringLiteral("type"));
        release.m_ReleaseGroup.m_PrimaryType = textOf(group, u"primary-type");
        release.m_TextRepresentation.m_Script = textOf(childNamed(e, u"text-representation"), u"script");
    }

    static void read(MBTrack& track, const QDomElement& e)
    {
        track.m_Position = numberOf(e, u"position");
        track.m_Length = numberOf(e, u"length");
        read(track.m_Recording, childNamed(e, u"recording"));
    }

    static MBMetadataPtr read(const QDomElement& root)
    {
        auto metadata = std::make_shared<MBMetadata>();
        readList(metadata->m_RecordingList, childNamed(root, u"recording-list"), u"recording",
                 [](MBRecording& recording, const QDomElement& r) { read(recording, r); });
        // The release is held by value: an answer without one leaves a release with empty fields,
        // not a null.
        read(metadata->m_Release, childNamed(root, u"release"));
        return metadata;
    }
};

QString MBArtistCredit::getArtistsNameStringValue() const
{
    QString names;
    for (qint64 i = 0; i < elementCount(); ++i) {
        const MBNameCredit* credit = elementAtIndex(i);
        // An empty credited name falls back to the artist's own name. Credits ("", artist "A",
        // phrase " & ") and ("B", no phrase) give "A & B".
        names += (credit->Name().isEmpty() ? credit->Artist().Name() : credit->Name()) + credit->JoinPhrase();
    }
    return names;
}

QString MBArtistCredit::getArtistsSortNameStringValue() const
{
    QString names;
    for (qint64 i = 0; i < elementCount(); ++i) {
        const MBNameCredit* credit = elementAtIndex(i);
        // Sort names have no fallback: an artist without one adds only the join phrase.
        names += credit->Artist().SortName() + credit->JoinPhrase();
    }
    return names;
}

double MBMedium::getTotalDuration() const
{
    double total = 0;
    // Tracks of unknown length add 0, and pregap and data tracks are included: lengths 180000, 0
    // and 200500 give 380500.
    for (qint64 i = 0; i < TrackList().elementCount(); ++i)
        total += double(TrackList().elementAtIndex(i)->Length());
    return total;
}

MBMetadataPtr MBMetadata::metadataWithXml(const QByteArray& xml, QString* errorText)
{
    QDomDocument document;
    QString message;
    int line = 0;
    // The true argument turns on namespace processing, which fills in localName(). Without it the
    // root check below would refuse every answer, since it has no fallback to the tag name.
    if (!document.setContent(xml, true, &message, &line)) {
        if (errorText)
            *errorText = QStringLiteral("%1 (line %2)").arg(message).arg(line);
        return nullptr;
    }
    const QDomElement root = document.documentElement();
    // Well-formed XML of another kind, such as an XHTML error page, parses but is refused here.
    // errorText may be null in both failure cases.
    if (root.localName() != QLatin1String("metadata")) {
        if (errorText)
            *errorText = QStringLiteral("The answer is not a MusicBrainz metadata document.");
        return nullptr;
    }
    return MBXmlReader::read(root);
}
