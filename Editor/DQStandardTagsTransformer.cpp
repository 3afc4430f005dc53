/*
 * Reads and writes the two halves of the track and disc fields, which are stored as one text such
 * as "3/12". The getters cut the wanted half out of each file's text and return it when the files
 * agree. The setters go through rewriteEachFile(), which rebuilds the text file by file, because
 * the half that is kept can differ between files.
 */
#include "Editor/DQStandardTagsTransformer.h"

#include "Editor/DQCommonValueCache.h"
#include "Editor/DQStringValue.h"
#include "engine/ZORMp3TagSettings.h"

namespace {

const QString trackKey = QStringLiteral("track");
const QString discKey = QStringLiteral("discNumber");

} // namespace

QString DQStandardTagsTransformer::getTrackNum(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    // Splitting gives at least one part even for empty text, so first() is valid. "03/12" gives
    // "03" with its zero kept, while "0/12" gives "".
    const QString first = text->split(u'/').first();
    return DQStringValue::intValue(first) >= 1 ? first : QString();
}

QString DQStandardTagsTransformer::getTotoalTrack(const std::optional<QString>& text)
{
    // Exactly two parts are required: "3/12" gives "12", but "3" and "3/12/1" give "".
    const QStringList parts = text.value_or(QString()).split(u'/');
    if (parts.size() == 2 && DQStringValue::intValue(parts.at(1)) >= 1)
        return parts.at(1);
    return QString();
}

QString DQStandardTagsTransformer::getNumberFmt()
{
    return ZORMp3TagSettings::sharedSettings().getTrackNumFmt();
}

QString DQStandardTagsTransformer::formattedNumber(const QString& value)
{
    // Empty input stays empty, so clearing the number does not write a formatted zero.
    if (value.isEmpty())
        return QString();
    // With the format "%02d", "7" becomes "07". The format has to take exactly one int, the only
    // argument passed.
    return QString::asprintf(getNumberFmt().toLatin1().constData(), DQStringValue::intValue(value));
}

std::optional<QString> DQStandardTagsTransformer::trackNum() const
{
    // The suffix keeps the number's common value apart from the total's, which is taken from the
    // same field.
    return commonValue(DQCommonValueCache::Side::Working, trackKey + QStringLiteral("#num"),
                       [](const ZORAudioFile& file) { return getTrackNum(file.getter(trackKey)); });
}

std::optional<QString> DQStandardTagsTransformer::totoalTrack() const
{
    return commonValue(DQCommonValueCache::Side::Working, trackKey + QStringLiteral("#total"),
                       [](const ZORAudioFile& file) { return getTotoalTrack(file.getter(trackKey)); });
}

std::optional<QString> DQStandardTagsTransformer::discNum() const
{
    return commonValue(DQCommonValueCache::Side::Working, discKey + QStringLiteral("#num"),
                       [](const ZORAudioFile& file) { return getTrackNum(file.getter(discKey)); });
}

std::optional<QString> DQStandardTagsTransformer::discTotal() const
{
    return commonValue(DQCommonValueCache::Side::Working, discKey + QStringLiteral("#total"),
                       [](const ZORAudioFile& file) { return getTotoalTrack(file.getter(discKey)); });
}

template <class Build>
void DQStandardTagsTransformer::rewriteEachFile(const QString& key, Build build)
{
    // Each file's part is built on what the write under way leaves in it.
    DQCommonValueCache::shared().finishWrites();
    for (const ZORAudioFilePtr& file : audioFiles())
        file->setter(key, build(file->getter(key)));
}

void DQStandardTagsTransformer::setTrackNum(const std::optional<QString>& value)
{
    // Formatted once, since the new number is the same for every file; only the total varies.
    const QString number = formattedNumber(value.value_or(QString()));
    rewriteEachFile(trackKey, [&number](const QString& current) {
        // With the number "05", "3/12" becomes "05/12" and "3" becomes "05".
        const QString total = getTotoalTrack(current);
        return total.isEmpty() ? number : number + u'/' + total;
    });
}

void DQStandardTagsTransformer::setTotoalTrack(const std::optional<QString>& value)
{
    const QString total = value.value_or(QString());
    // The total is written as given, without the number format: "10" turns "3/12" into "3/10".
    rewriteEachFile(trackKey, [&total](const QString& current) { return getTrackNum(current) + u'/' + total; });
}

void DQStandardTagsTransformer::setDiscNum(const std::optional<QString>& value)
{
    const QString number = formattedNumber(value.value_or(QString()));
    // Unlike the track, a disc without a total keeps the slash: "05" over "2" gives "05/".
    rewriteEachFile(discKey, [&number](const QString& current) { return number + u'/' + getTotoalTrack(current); });
}

void DQStandardTagsTransformer::setDiscTotal(const std::optional<QString>& value)
{
    const QString total = value.value_or(QString());
    rewriteEachFile(discKey, [&total](const QString& current) { return getTrackNum(current) + u'/' + total; });
}
