#pragma once

#include <QList>
#include <QString>

#include <memory>

// The read-only object model of MusicBrainz web-service answers. Every part that an answer
// lacks reads as empty: an empty string, zero, or a list without elements.

// Declares a read-only property named as the service's object model names it.
#define MB_PROPERTY(Type, Name)                     \
public:                                             \
    const Type& Name() const { return m_##Name; }   \
                                                    \
private:                                            \
    Type m_##Name {}

template <class T>
class MBList {
public:
    qint64 elementCount() const { return m_elements.size(); }
    // Null outside 0 to elementCount() - 1.
    const T* elementAtIndex(qint64 index) const
    {
        return index >= 0 && index < m_elements.size() ? m_elements.at(index).get() : nullptr;
    }
    void append(std::shared_ptr<const T> element) { m_elements.append(std::move(element)); }

private:
    QList<std::shared_ptr<const T>> m_elements;
};

class MBArtist {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
    MB_PROPERTY(QString, Name);
    MB_PROPERTY(QString, SortName);
};

// One credited artist: the name printed on the release and the phrase that joins it to the next.
class MBNameCredit {
    friend class MBXmlReader;
    MB_PROPERTY(MBArtist, Artist);
    MB_PROPERTY(QString, Name);
    MB_PROPERTY(QString, JoinPhrase);
};

class MBArtistCredit : public MBList<MBNameCredit> {
public:
    // Every credited name with its join phrase ("A & B").
    QString getArtistsNameStringValue() const;
    // The same with the artists' sort names.
    QString getArtistsSortNameStringValue() const;
};

class MBRelation;

class MBWork {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
    MB_PROPERTY(MBList<MBRelation>, RelationList);
};

class MBRelation {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Type);
    MB_PROPERTY(MBArtist, Artist);
    MB_PROPERTY(MBWork, Work);
};

class MBIsrc {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
};

class MBLabel {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Name);
};

class MBLabelInfo {
    friend class MBXmlReader;
    MB_PROPERTY(QString, CatalogNumber);
    MB_PROPERTY(MBLabel, Label);
};

class MBReleaseGroup {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
    MB_PROPERTY(QString, PrimaryType);
    MB_PROPERTY(QString, Type);
};

class MBTextRepresentation {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Script);
};

class MBRelease;
class MBTrack;

class MBRecording {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
    MB_PROPERTY(QString, Title);
    MB_PROPERTY(MBArtistCredit, ArtistCredit);
    MB_PROPERTY(MBList<MBRelease>, ReleaseList);
    MB_PROPERTY(MBList<MBIsrc>, IsrcList);
    MB_PROPERTY(MBList<MBRelation>, RelationList);
};

class MBTrack {
    friend class MBXmlReader;
    MB_PROPERTY(qint64, Position);
    MB_PROPERTY(qint64, Length); // milliseconds
    MB_PROPERTY(MBRecording, Recording);
};

class MBMedium {
    friend class MBXmlReader;
    MB_PROPERTY(qint64, Position);
    MB_PROPERTY(QString, Format);
    MB_PROPERTY(MBList<MBTrack>, TrackList);

public:
    // The sum of the track lengths, in milliseconds.
    double getTotalDuration() const;
};

class MBRelease {
    friend class MBXmlReader;
    MB_PROPERTY(QString, Id);
    MB_PROPERTY(QString, Title);
    MB_PROPERTY(QString, Date);
    MB_PROPERTY(QString, Asin);
    MB_PROPERTY(QString, Barcode);
    MB_PROPERTY(QString, Country);
    MB_PROPERTY(QString, Status);
    MB_PROPERTY(MBArtistCredit, ArtistCredit);
    MB_PROPERTY(MBList<MBLabelInfo>, LabelInfoList);
    MB_PROPERTY(MBList<MBMedium>, MediumList);
    MB_PROPERTY(MBReleaseGroup, ReleaseGroup);
    MB_PROPERTY(MBTextRepresentation, TextRepresentation);
};

class MBMetadata;
using MBMetadataPtr = std::shared_ptr<const MBMetadata>;

// One answer: a recording search fills RecordingList, a release look-up Release.
class MBMetadata {
    friend class MBXmlReader;
    MB_PROPERTY(MBList<MBRecording>, RecordingList);
    MB_PROPERTY(MBRelease, Release);

public:
    // Null, with the reason in errorText, when the bytes are not a web-service XML answer.
    static MBMetadataPtr metadataWithXml(const QByteArray& xml, QString* errorText);
};

#undef MB_PROPERTY
