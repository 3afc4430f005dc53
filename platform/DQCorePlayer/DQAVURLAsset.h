#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class DQAVURLAsset;
using DQAVURLAssetPtr = std::shared_ptr<DQAVURLAsset>;

// One audio file as the player sees it. Its stream facts are probed from the decoder the
// first time one is asked for, synchronously, and kept.
class DQAVURLAsset {
public:
    static DQAVURLAssetPtr assetWithUrl(const QUrl& url);

    const QUrl& url() const { return m_url; }
    // Length in seconds.
    double audioDuration() const;
    // Kilobits per second.
    double audioBitrate() const;
    // Hertz.
    double audioSamplerate() const;
    qint64 audioChannels() const;

private:
    explicit DQAVURLAsset(QUrl url);

    struct Facts {
        double duration = 0;
        double bitrate = 0;
        double sampleRate = 0;
        qint64 channels = 0;
    };
    const Facts& facts() const;
    static Facts probe(const QUrl& url);

    QUrl m_url;
    mutable std::once_flag m_probed;
    mutable Facts m_facts;
};
