/*
 * Writes an MP4 file from streams that ClipWriter adds and fills, plus an optional text track of
 * GPS samples, one per second. The calls must come in order: Open, then AddStream and AddText,
 * then Start to write the header, then Write for each packet with WriteTextUpTo called along the
 * way, and Finish at the end. The text samples are interleaved with the other packets by their
 * start times, and Finish writes any that are left. The destructor closes and frees whatever Open
 * allocated, so an early return leaves no open handle.
 */
#pragma once
// The clip's file: its streams, the GPS records as the third track, packets interleaved, and the
// movie box moved to the front at the end (faststart). Used by ClipWriter only.

#include "FfmpegHandles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

inline constexpr AVRational kTextTimeBase{1, 1000};

class ClipMuxer {
public:
    ClipMuxer() = default;
    ClipMuxer(const ClipMuxer&) = delete;
    ClipMuxer& operator=(const ClipMuxer&) = delete;
    ~ClipMuxer()
    {
        if (oc_) {
            if (oc_->pb)
                avio_closep(&oc_->pb);
            avformat_free_context(oc_);
        }
    }

    int Open(const QString& url)
    {
        const QByteArray name = QFile::encodeName(url);
        // A negative FFmpeg error is returned as is; the caller must not go on after one.
        int err = avformat_alloc_output_context2(&oc_, nullptr, "mp4", name.constData());
        if (err < 0)
            return err;
        return avio_open(&oc_->pb, name.constData(), AVIO_FLAG_WRITE);
    }

    AVFormatContext* Context() const { return oc_; }
    AVStream* AddStream() { return avformat_new_stream(oc_, nullptr); }

    /// The GPS records, one sample a second; the last ends at durationSeconds.
    void AddText(std::vector<QByteArray> samples, double durationSeconds)
    {
        if (samples.empty())
            return;
        // The text track is added before Start, because the header lists every stream.
        text_ = AddStream();
        if (!text_)
            return;
        text_->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        text_->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        text_->time_base = kTextTimeBase;
        textSamples_ = std::move(samples);
        // The end is in milliseconds and is at least 1, so even a zero duration leaves the last
        // sample one millisecond.
        textEndMs_ = std::max<std::int64_t>(std::llround(durationSeconds * 1000), 1);
    }

    int Start()
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int err = avformat_write_header(oc_, &options);
        av_dict_free(&options);
        // Remembered so that the caller can tell whether a trailer is due.
        started_ = err >= 0;
        return err;
    }
    bool Started() const { return started_; }

    int Write(AVPacket* packet) { return av_interleaved_write_frame(oc_, packet); }

    /// Writes the GPS samples that start at or before clip second `seconds`.
    int WriteTextUpTo(double seconds)
    {
        // Sample n starts at clip second n, so a call with 1.5 writes samples 0 and 1.
        while (text_ && nextText_ < textSamples_.size() && double(nextText_) <= seconds) {
            const QByteArray& bytes = textSamples_[nextText_];
            const std::int64_t start = std::int64_t(nextText_) * 1000;
            // A sample that would start at or after the clip's end is not written, and no later
            // sample is either. With textEndMs_ 2400, samples 0 to 2 are written and sample 3
            // stops the loop.
            if (start >= textEndMs_) {
                nextText_ = textSamples_.size();
                break;
            }
            Packet packet(av_packet_alloc());
            if (!packet || av_new_packet(packet.get(), int(bytes.size())) < 0)
                return AVERROR(ENOMEM);
            std::copy(bytes.begin(), bytes.end(), packet->data);
            packet->stream_index = text_->index;
            packet->pts = packet->dts = av_rescale_q(start, kTextTimeBase, text_->time_base);
            // Every sample but the last lasts one second. With an end of 2400 ms, sample 2 lasts
            // 400 ms.
            packet->duration =
                av_rescale_q(std::min<std::int64_t>(1000, textEndMs_ - start), kTextTimeBase, text_->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            ++nextText_;
            if (const int err = Write(packet.get()); err < 0)
                return err;
        }
        return 0;
    }

    int Finish()
    {
        // The largest double lets every remaining sample through, up to the clip's end.
        if (const int err = WriteTextUpTo(std::numeric_limits<double>::max()); err < 0)
            return err;
        if (const int err = av_write_trailer(oc_); err < 0)
            return err;
        return avio_closep(&oc_->pb);
    }

private:
    AVFormatContext* oc_ = nullptr;
    bool started_ = false;
    AVStream* text_ = nullptr;
    std::vector<QByteArray> textSamples_;
    // Index of the next text sample to write; it only moves forward.
    std::size_t nextText_ = 0;
    std::int64_t textEndMs_ = 0;
};
