/*
 * Reduces a media file to a checksum that leaves out its outer tags, so that readings taken before
 * and after a tag write can be compared. Both routes, decoding through ffmpeg and hashing the
 * remaining bytes, read the whole file into memory and put it through the same stripping first.
 * The method is part of the fingerprint, so a decoded and a payload one are unequal even if their
 * digests match.
 */
#include "tests/common/AudioIntegrity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QtEndian>

namespace testsupport {

namespace {

// Seven bits a byte, highest first: 00 00 02 01 gives 2 * 128 + 1 = 257. Nothing is masked, so the
// top bit of each byte has to be clear.
quint32 syncSafe(const char* p)
{
    return (quint32(quint8(p[0])) << 21) | (quint32(quint8(p[1])) << 14) | (quint32(quint8(p[2])) << 7)
        | quint32(quint8(p[3]));
}

// Length of an ID3v2 tag at the start of bytes, 0 when there is none.
qsizetype leadingId3v2Length(const QByteArray& bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    const bool footer = quint8(bytes[5]) & 0x10;
    // The stored size counts neither the ten-byte header nor the footer: 257 with a footer makes
    // 277.
    return 10 + qsizetype(syncSafe(bytes.constData() + 6)) + (footer ? 10 : 0);
}

} // namespace

AudioIntegrity::Fingerprint AudioIntegrity::of(const QString& path)
{
    if (auto decoded = decodedChecksum(path))
        return {Method::Decoded, *decoded};
    return {Method::Payload, payloadChecksum(path)};
}

std::optional<QByteArray> AudioIntegrity::decodedChecksum(const QString& path)
{
    // ffmpeg decodes an APE tag ahead of an ID3v1 tag as audio, so it is given the file without
    // its outer tags.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QTemporaryFile stripped(QDir::tempPath() + QStringLiteral("/audio-XXXXXX.") + QFileInfo(path).suffix());
    // ffmpeg opens the file by name from another process, so the bytes must be flushed out before
    // it starts.
    if (!stripped.open() || stripped.write(stripOuterTags(source.readAll())) < 0 || !stripped.flush())
        return std::nullopt;

    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                                            QStringLiteral("-i"), stripped.fileName(), QStringLiteral("-map"), QStringLiteral("0:a"),
                                            QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return std::nullopt;
    const QByteArray out = ffmpeg.readAllStandardOutput().trimmed();
    if (!out.startsWith("MD5="))
        return std::nullopt;
    return out.mid(4);
}

QByteArray AudioIntegrity::payloadChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(stripOuterTags(file.readAll()), QCryptographicHash::Md5).toHex();
}

QByteArray AudioIntegrity::stripOuterTags(const QByteArray& bytes)
{
    QByteArray body = bytes.mid(leadingId3v2Length(bytes));
    // An ID3v1 tag is the last 128 bytes, so it has to go before an APE footer can be found at the
    // end.
    if (body.size() >= 128 && body.sliced(body.size() - 128, 3) == "TAG")
        body.chop(128);
    if (body.size() >= 32 && body.sliced(body.size() - 32, 8) == "APETAGEX") {
        const char* footer = body.constData() + body.size() - 32;
        const quint32 size = qFromLittleEndian<quint32>(footer + 12);
        const quint32 flags = qFromLittleEndian<quint32>(footer + 20);
        // The APE size covers the items and the footer but not the header, whose presence is bit
        // 31 of the flags: 100 with a header makes 132.
        const qsizetype total = qsizetype(size) + ((flags & 0x80000000u) ? 32 : 0);
        if (total <= body.size())
            body.chop(total);
    }
    return body;
}

} // namespace testsupport
