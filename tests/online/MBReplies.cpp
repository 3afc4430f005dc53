/*
 * Builds the XML bodies that the fake MusicBrainz server sends. The builders wrap their content in
 * the same head and tail; releaseReply hands a single medium on to mediaReleaseReply, and the
 * artist credits there come from one helper. Ids follow a fixed pattern, so that a recording named
 * in a search reply can be found again in a release reply. Names and titles of tracks and artists
 * are escaped, while ids go in as given and so must be plain text already.
 */
#include "tests/online/MBReplies.h"

namespace mbreplies {

namespace {

// The metadata element makes the service's namespace the default for everything inside it. Both
// constants are filled during static initialisation, so the builders are not for use from another
// file's static initialisers, which may run earlier.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">";
const QByteArray kTail = "</metadata>";

// One credited artist whose sort name is made from the name: "Bob" gives "Bob, Sorted". A test can
// therefore tell which of the two was read.
QByteArray credit(const QString& name, const QString& id)
{
    // Both values go in with a single call to arg, which does not look for place markers in text
    // it has just inserted. A name that contains "%2" thus stays as it is.
    return QStringLiteral("<artist-credit><name-credit><artist id=\"%2\"><name>%1</name><sort-name>%1, Sorted</sort-name>"
                          "</artist></name-credit></artist-credit>")
        .arg(name.toHtmlEscaped(), id)
        .toUtf8();
}

} // namespace

// The titles are fixed and only the ids vary. For a look-up to succeed afterwards, they have to
// match those of the release reply: that release is always "rel-1", and its tracks are "rec-1",
// "rec-2" and so on unless a track names its own.
QByteArray searchReply(const QString& recordingId, const QString& releaseId)
{
    return kHead
           + QStringLiteral("<recording-list count=\"1\" offset=\"0\"><recording id=\"%1\"><title>Found</title>"
                            "<release-list><release id=\"%2\"><title>Album</title></release></release-list>"
                            "</recording></recording-list>")
                 .arg(recordingId, releaseId)
                 .toUtf8()
           + kTail;
}

// The list element is present but empty, which is a valid answer with no hits.
QByteArray emptySearchReply()
{
    return kHead + "<recording-list count=\"0\" offset=\"0\"/>" + kTail;
}

QByteArray releaseReply(const QList<Track>& tracks, const QString& releaseArtist)
{
    // The braces make a list holding one list of tracks, which is one medium.
    return mediaReleaseReply({tracks}, releaseArtist);
}

// Writes the media in order. Positions start again at 1 on each medium, but the number used in the
// ids runs on: with media of 2 and 1 tracks, the last track is "t3" at position 1 of medium 2,
// with recording "rec-3" and artist "artist-3".
QByteArray mediaReleaseReply(const QList<QList<Track>>& media, const QString& releaseArtist)
{
    QByteArray mediaXml;
    // Kept outside the loop over the media, so that no two tracks of a release share a track id or
    // an artist id.
    qsizetype number = 0;
    for (qsizetype m = 0; m < media.size(); ++m) {
        const QList<Track>& tracks = media.at(m);
        QByteArray trackXml;
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            const Track& t = tracks.at(i);
            ++number;
            // The numbers fill %1 and %2 first, and the last call fills %3 and %4 together. In
            // that order a title containing a percent sign and a digit is not taken for a place
            // marker.
            trackXml += QStringLiteral("<track id=\"t%1\"><position>%2</position><length>200000</length>"
                                       "<recording id=\"%3\"><title>%4</title>")
                            .arg(number)
                            .arg(i + 1)
                            .arg(t.recordingId.isEmpty() ? QStringLiteral("rec-%1").arg(number) : t.recordingId,
                                 t.title.toHtmlEscaped())
                            .toUtf8()
                        + credit(t.artist, QStringLiteral("artist-%1").arg(number)) + "</recording></track>";
        }
        // The count is taken from the list itself, so it agrees with the tracks written.
        mediaXml += "<medium><position>" + QByteArray::number(m + 1) + "</position><format>CD</format><track-list count=\""
                    + QByteArray::number(tracks.size()) + "\">" + trackXml + "</track-list></medium>";
    }
    return kHead + "<release id=\"rel-1\"><title>Album</title>" + credit(releaseArtist, QStringLiteral("album-artist"))
           + "<medium-list count=\"" + QByteArray::number(media.size()) + "\">" + mediaXml + "</medium-list></release>"
           + kTail;
}

// A fixed reply with the awkward cases built in: a credited name that differs from the artist's,
// an ISRC with an empty id between two good ones, relation types in mixed case ("composer",
// "Composer", "Lyricist"), two works on one recording, and recordings without an artist credit.
// Other tests expect its exact values, among them the first medium's length of 350500 ms, so a
// change here needs a change there.
QByteArray fullReleaseReply()
{
    return kHead + R"(
<release id="rel-full">
  <title>Full Album</title><status>Official</status>
  <text-representation><language>eng</language><script>Latn</script></text-representation>
  <artist-credit>
    <name-credit joinphrase=" &amp; "><artist id="aa-1"><name>Alice</name><sort-name>Alice, A</sort-name></artist></name-credit>
    <name-credit><name>Bobby</name><artist id="aa-2"><name>Bob</name><sort-name>Bob, B</sort-name></artist></name-credit>
  </artist-credit>
  <release-group id="rg-1" type="Compilation"><primary-type>Album</primary-type></release-group>
  <date>2001-02-03</date><country>GB</country><barcode>0123456789</barcode><asin>B000TEST</asin>
  <label-info-list count="1"><label-info><catalog-number>CAT-7</catalog-number><label id="l1"><name>Label Co</name></label></label-info></label-info-list>
  <medium-list count="2">
    <medium><position>1</position><format>CD</format><track-list count="3">
      <track id="t1"><position>1</position><length>200000</length>
        <recording id="rec-a"><title>First Song</title>
          <artist-credit><name-credit><artist id="ra-1"><name>Alice</name><sort-name>Alice, A</sort-name></artist></name-credit></artist-credit>
          <isrc-list count="3"><isrc id="I1"/><isrc id=""/><isrc id="I2"/></isrc-list>
          <relation-list target-type="work">
            <relation type="performance"><target>w1</target>
              <work id="w1"><title>W1</title>
                <relation-list target-type="artist">
                  <relation type="composer"><artist id="c1"><name>A</name><sort-name>Ax</sort-name></artist></relation>
                  <relation type="composer"><artist id="c2"><name>B</name><sort-name>By</sort-name></artist></relation>
                  <relation type="Lyricist"><artist id="c3"><name>C</name><sort-name>Cz</sort-name></artist></relation>
                  <relation type="writer"><artist id="c4"><name>D</name><sort-name>Dw</sort-name></artist></relation>
                  <relation type="Composer"><artist id="c5"><name>Z</name><sort-name>Zz</sort-name></artist></relation>
                </relation-list>
              </work>
            </relation>
            <relation type="performance"><target>w2</target>
              <work id="w2"><title>W2</title>
                <relation-list target-type="artist">
                  <relation type="composer"><artist id="c6"><name>E</name><sort-name>Ex</sort-name></artist></relation>
                </relation-list>
              </work>
            </relation>
          </relation-list>
        </recording></track>
      <track id="t2"><position>2</position><length>100500</length>
        <recording id="rec-b"><title>Second Song</title>
          <artist-credit><name-credit><artist id="ra-2"><name>Bob</name><sort-name>Bob, B</sort-name></artist></name-credit></artist-credit>
        </recording></track>
      <track id="t3"><position>3</position><length>50000</length>
        <recording id="rec-c"><title>Third Song</title></recording></track>
    </track-list></medium>
    <medium><position>2</position><format>Vinyl</format><track-list count="2">
      <track id="t4"><position>1</position><length>1000</length><recording id="rec-d"><title>Fourth</title></recording></track>
      <track id="t5"><position>2</position><length>2000</length><recording id="rec-e"><title>Fifth</title></recording></track>
    </track-list></medium>
  </medium-list>
</release>)" + kTail;
}

} // namespace mbreplies
