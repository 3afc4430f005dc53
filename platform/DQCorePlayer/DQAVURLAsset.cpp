/*
 * Reads the length, bit rate, sample rate and channel count of a local file with GStreamer's
 * discoverer. The getters share facts(), which probes once per asset and keeps the result even if
 * the probe failed, so a file changed later needs a new asset. The first getter blocks its thread
 * until the probe ends, and other threads asking meanwhile wait for the same result.
 */
#include "platform/DQCorePlayer/DQAVURLAsset.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QFileInfo>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace {

constexpr GstClockTime kProbeTimeout = 10 * GST_SECOND;

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // GStreamer may have been initialized elsewhere in the process; the once flag keeps two
        // probing threads from both doing it here.
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
    });
}

} // namespace

DQAVURLAsset::DQAVURLAsset(QUrl url) : m_url(std::move(url)) {}

DQAVURLAssetPtr DQAVURLAsset::assetWithUrl(const QUrl& url)
{
    return DQAVURLAssetPtr(new DQAVURLAsset(url));
}

double DQAVURLAsset::audioDuration() const { return facts().duration; }
double DQAVURLAsset::audioBitrate() const { return facts().bitrate; }
double DQAVURLAsset::audioSamplerate() const { return facts().sampleRate; }
qint64 DQAVURLAsset::audioChannels() const { return facts().channels; }

const DQAVURLAsset::Facts& DQAVURLAsset::facts() const
{
    std::call_once(m_probed, [this] { m_facts = probe(m_url); });
    return m_facts;
}

DQAVURLAsset::Facts DQAVURLAsset::probe(const QUrl& url)
{
    Facts facts;
    // Remote addresses, folders and missing files keep every fact at 0.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return facts;
    ensureGstreamer();

    GError* err = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(kProbeTimeout, &err);
    if (!discoverer) {
        qCDebug(DQLog) << "asset probe unavailable:" << (err ? err->message : "");
        g_clear_error(&err);
        return facts;
    }
    const QByteArray uri = url.toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &err);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        const GstClockTime length = gst_discoverer_info_get_duration(info);
        // An unknown length is the largest 64-bit value, which would otherwise turn into
        // centuries. A known one is in nanoseconds: 90,500,000,000 gives 90.5 s.
        if (GST_CLOCK_TIME_IS_VALID(length))
            facts.duration = static_cast<double>(length) / GST_SECOND;
        GList* streams = gst_discoverer_info_get_audio_streams(info);
        if (streams) {
            // The first audio stream speaks for the whole file.
            auto* audio = GST_DISCOVERER_AUDIO_INFO(streams->data);
            facts.sampleRate = gst_discoverer_audio_info_get_sample_rate(audio);
            facts.channels = gst_discoverer_audio_info_get_channels(audio);
            guint bitrate = gst_discoverer_audio_info_get_bitrate(audio);
            if (bitrate == 0)
                bitrate = gst_discoverer_audio_info_get_max_bitrate(audio);
            // Bits become kilobits: 320,000 gives 320. If this stays 0, the size is used below:
            // 3,000,000 bytes over 120 s give 200.
            facts.bitrate = bitrate / 1000.0;
        }
        // This releases the streams, so audio must not be used after it.
        gst_discoverer_stream_info_list_free(streams);
        // Streams that carry no bit rate of their own get the file's average.
        if (facts.bitrate <= 0 && facts.duration > 0)
            facts.bitrate = QFileInfo(url.toLocalFile()).size() * 8.0 / facts.duration / 1000.0;
    } else {
        qCDebug(DQLog) << "asset probe failed:" << url.toLocalFile() << (err ? err->message : "");
    }
    // The discoverer can return an info together with an error, so each is released on its own.
    g_clear_error(&err);
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return facts;
}
