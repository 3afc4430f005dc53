#pragma once

#include "platform/core/UserDefaults.h"

#include <QString>

#include <atomic>
#include <mutex>

// Settings keys of the tag-writing preferences (each constant's value is its own name).
extern const QString bStripAPEINMP3;
extern const QString bStripID3V1INMP3;
extern const QString bStripID3V1InFlacFileKey;
extern const QString ArtWorkFmtOptionsKey;
extern const QString PreferedTagFmtInFlacFileKey;
extern const QString TrackDiscNumFormatTypeKey;
extern const QString ID3V2SaveTagMajorVersionKey;

// How tags are written: which families to strip, which ID3v2 version, the digits of track and
// disc numbers, the FLAC family of the custom-tag editor and the artwork format.
// The values are read from the store once, when the object is made, so the shared instance
// must first be asked for after the application has registered its defaults. The fields are
// changed on the main thread and read from the main and save threads.
class ZORMp3TagSettings {
public:
    // The process's instance over the standard store, made on first use.
    static ZORMp3TagSettings& sharedSettings();

    // An instance over the given store, which must outlive it.
    explicit ZORMp3TagSettings(platform::UserDefaults& store);
    ZORMp3TagSettings(const ZORMp3TagSettings&) = delete;
    ZORMp3TagSettings& operator=(const ZORMp3TagSettings&) = delete;

    // Sets the six fields and stores them unchanged (no load-time corrections), then syncs.
    void updateSettings(bool stripAPE, bool stripID3V1, const QString& trackNumFmt, qint64 id3vNum,
                        bool stripFlacID3V1, qint64 preferedFlacFmt);
    void updateArtworkFmtOption(qint32 option);

    // The printf format of track and disc numbers: "%02d", "%03d" or "%d".
    QString getTrackNumFmt() const;

    // Plain accessors: the setters change the field only, not the store.
    bool stripAPETag() const { return m_stripAPETag; }
    void setStripAPETag(bool value) { m_stripAPETag = value; }
    bool stripID3V1Tag() const { return m_stripID3V1Tag; }
    void setStripID3V1Tag(bool value) { m_stripID3V1Tag = value; }
    bool stripID3V1InFlacFile() const { return m_stripID3V1InFlacFile; }
    void setStripID3V1InFlacFile(bool value) { m_stripID3V1InFlacFile = value; }
    // 0 keeps each picture's own format, 1 writes PNG, 2 JPEG.
    qint32 artworkFmtOption() const { return m_artworkFmtOption; }
    void setArtworkFmtOption(qint32 value) { m_artworkFmtOption = value; }
    // 1: FLAC files offer Xiph-comment custom tags; any other value ID3v2 ones.
    qint64 preferedFlacTagFmt() const { return m_preferedFlacTagFmt; }
    void setPreferedFlacTagFmt(qint64 value) { m_preferedFlacTagFmt = value; }
    QString trackNumFmt() const;
    void setTrackNumFmt(const QString& value);
    qint64 ID3VersionNum() const { return m_ID3VersionNum; }
    void setID3VersionNum(qint64 value) { m_ID3VersionNum = value; }

private:
    platform::UserDefaults& m_store;
    std::atomic<bool> m_stripAPETag;
    std::atomic<bool> m_stripID3V1Tag;
    std::atomic<bool> m_stripID3V1InFlacFile;
    std::atomic<qint32> m_artworkFmtOption;
    std::atomic<qint64> m_preferedFlacTagFmt;
    mutable std::mutex m_trackNumFmtMutex;
    QString m_trackNumFmt;
    std::atomic<qint64> m_ID3VersionNum;
};
