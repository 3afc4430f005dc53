#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// What a file's tags hold, read from its bytes without TagLib, so that a save can prove that
// the items nobody changed come out of TagLib as they went in. Items are named as their
// family names them (ID3v2 frames by their ID3v2.4 identifier, user frames and comments with
// their description, MP4 items by atom, freeform or key name); their content is a digest of
// what they mean where TagLib may write the same in other bytes (text in any encoding,
// counters and numbers in any width, embedded frames in either ID3v2 version, an MP4 standard
// genre as the genre text it names) and of the bytes for the others. An ID3v2 frame that
// readers part ways over (a data length, compression or text that does not hold together) is a
// digest of its bytes and flags: it must come out byte for byte. ID3v2 frame lists are read as
// a tolerant reader reads them, past the damage that ends TagLib's parse, and oversized tags as
// far as they hold together; nothing is ever allocated beyond a fixed bound.
class ZORTagInventory {
public:
    // Unread: the items of a copy of a tag that TagLib neither reads nor writes back (a second
    // ID3v2 tag in a row, a second ID3v2 chunk or INFO list); no save may lose them.
    // AIFFText: an AIFF file's text chunks (NAME, AUTH, "(c) ", ANNO).
    enum Family { ID3v2, ID3v1, APE, MP4, Xiph, FLACBlock, ASF, RIFFInfo, Unread, AIFFText };

    struct Item {
        Family family;
        QString name;
        QByteArray content; // digest of the decoded content
        // Lost only where another item of its name stands in its place (the name of a chunk
        // that may go with its tag, never change).
        bool mayGo = false;
        // For an item of an unread copy: the family and name the same item has in the tag it
        // copies. A save that moves it there whole (TagLib reads the copy joined to the tag), or
        // that replaces that family with another, keeps it.
        std::optional<std::pair<Family, QString>> copyOf;
    };

    // Reads length bytes at offset into out; answers how many it read (fewer at the end).
    using Reader = std::function<qint64(qint64 offset, char* out, qint64 length)>;

    // The items of the file of size bytes that read gives.
    static ZORTagInventory of(const Reader& read, qint64 size);

    // What a save may change: the items it writes, and the families it rewrites as a whole.
    struct Allowance {
        // Family and name, as key() makes them; a name ending in '*' stands for every name
        // it begins.
        QSet<QString> touched;
        QSet<Family> replacedFamilies;
        int id3v2Version = 4; // the version an ID3v2 tag is written in
    };
    static QString key(Family family, const QString& name);

    // The names of the items of before that after lacks or holds with other content, each
    // name once, in file order; the count of such items goes to lostCount.
    static QStringList lost(const ZORTagInventory& before, const ZORTagInventory& after, const Allowance& allowance,
                            qsizetype* lostCount);

    // Why a save from the file before to the file after may not go ahead ("it would lose 2
    // fields that were not edited: TALB, TPE1"); nothing when it may.
    static std::optional<QString> lossOf(const Reader& before, qint64 beforeSize, const Reader& after, qint64 afterSize,
                                         const Allowance& allowance);

    // ID3v2's own integer and byte forms, also used by ZORTagCorrection.
    static quint32 syncSafe(const QByteArray& data, qsizetype at);
    static QByteArray removeUnsynchronisation(const QByteArray& data);
    // Whether the byte after a RIFF or AIFF chunk of odd size is its pad, following being the
    // bytes from there on: writers that leave the pad out start the next chunk there, and
    // tolerant readers take a chunk name found there for that chunk.
    static bool isChunkPad(const QByteArray& following);
    // The size and header length of the MP4 atom whose header (16 bytes, fewer at the end)
    // begins header, with room bytes from its start to the end of its parent: a size of 1 is
    // followed by a 64-bit one, and 0 runs to the end; none where the atom does not fit.
    struct AtomSize {
        qint64 size;
        int headerSize;
    };
    static std::optional<AtomSize> mp4AtomSize(const QByteArray& header, qint64 room);

    QList<Item> items;
    int id3v2Version = 0; // of the first ID3v2 tag, 0 without one
};
