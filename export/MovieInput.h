#pragma once
// A recording read through FFmpeg: its streams, times in seconds of the recording, the key frame
// before a start, decoders; and one channel's pictures in time order for the side-by-side
// picture. Used by ClipWriter only.

#include "FfmpegHandles.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// Looking for the key frame before a start: how far back to begin reading (seconds), and how many
// packets to read at most from there.
inline constexpr double kSeekBacks[] = {0.0, 2.0, 6.0, 20.0, 60.0};
inline constexpr int kMaxScanPackets = 100000;
// How far past the range's end a stream is read for the other one to reach it (seconds).
inline constexpr double kReadPastEnd = 10.0;

class MovieInput {
public:
    /// Opens path; Unplayable with the reason when it cannot be read.
    std::optional<QString> Open(const QString& path)
    {
        AVFormatContext* ic = nullptr;
        int err = avformat_open_input(&ic, QFile::encodeName(path).constData(), nullptr, nullptr);
        if (err < 0)
            return AvErrorText(err);
        ic_.reset(ic);
        if ((err = avformat_find_stream_info(ic_.get(), nullptr)) < 0)
            return AvErrorText(err);
        video_ = av_find_best_stream(ic_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video_ < 0)
            return QStringLiteral("no video track");
        audio_ = av_find_best_stream(ic_.get(), AVMEDIA_TYPE_AUDIO, -1, video_, nullptr, 0);
        if (audio_ >= 0 && ic_->streams[audio_]->codecpar->sample_rate <= 0)
            audio_ = -1;
        start_ = ic_->start_time != AV_NOPTS_VALUE ? double(ic_->start_time) / AV_TIME_BASE : 0.0;
        return std::nullopt;
    }

    AVFormatContext* Context() const { return ic_.get(); }
    AVStream* Video() const { return ic_->streams[video_]; }
    AVStream* Audio() const { return audio_ >= 0 ? ic_->streams[audio_] : nullptr; }
    int VideoIndex() const { return video_; }
    int AudioIndex() const { return audio_; }

    /// Seconds of the recording for a time stamp of stream s.
    double Seconds(std::int64_t ts, const AVStream* s) const { return double(ts) * av_q2d(s->time_base) - start_; }
    std::int64_t Stamp(double seconds, const AVStream* s) const
    {
        return std::llround((seconds + start_) / av_q2d(s->time_base));
    }

    /// True when the packet lies this far past `seconds`: a stream that has not ended the range
    /// by then (sound shorter than the pictures) is not read to the end of the file.
    bool FarPast(const AVPacket* p, double seconds) const
    {
        const std::int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        return ts != AV_NOPTS_VALUE && p->stream_index >= 0 && unsigned(p->stream_index) < ic_->nb_streams &&
               Seconds(ts, ic_->streams[p->stream_index]) > seconds + kReadPastEnd;
    }

    /// Goes to the key frame at or before `seconds`.
    int Seek(double seconds)
    {
        const std::int64_t ts = std::llround((seconds + start_) * AV_TIME_BASE);
        return avformat_seek_file(ic_.get(), -1, INT64_MIN, ts, ts, 0);
    }

    /// Positions the reading at the last key frame at or before `seconds` and reads that frame's
    /// packet into key. A movie's index leads there at once; a transport stream has none, so it
    /// is read forward from further back. False when no key frame is found.
    bool SeekToKeyFrame(double seconds, AVPacket* key, double* keyTime)
    {
        double found = -1;
        for (const double back : kSeekBacks) {
            if (Seek(std::max(0.0, seconds - back)) < 0)
                continue;
            for (int n = 0; n < kMaxScanPackets && av_read_frame(ic_.get(), key) >= 0; ++n) {
                const bool video = key->stream_index == video_;
                const std::int64_t ts = key->pts != AV_NOPTS_VALUE ? key->pts : key->dts;
                const bool isKey = video && (key->flags & AV_PKT_FLAG_KEY) && key->pts != AV_NOPTS_VALUE;
                const double t = ts != AV_NOPTS_VALUE ? Seconds(ts, Video()) : -1.0;
                av_packet_unref(key);
                if (isKey && t <= seconds + 1e-6)
                    found = t;
                else if (video && ts != AV_NOPTS_VALUE && t > seconds + 1e-6 && (found >= 0 || isKey))
                    break;
            }
            if (found >= 0)
                break;
        }
        for (const double back : kSeekBacks) {
            if (found < 0 || Seek(std::max(0.0, found - back)) < 0)
                continue;
            for (int n = 0; n < kMaxScanPackets && av_read_frame(ic_.get(), key) >= 0; ++n) {
                if (key->stream_index == video_ && (key->flags & AV_PKT_FLAG_KEY) && key->pts != AV_NOPTS_VALUE) {
                    const double t = Seconds(key->pts, Video());
                    if (std::fabs(t - found) < 1e-6) {
                        *keyTime = t;
                        return true;
                    }
                    if (t > found)
                        break;
                }
                av_packet_unref(key);
            }
        }
        return false;
    }

    int OpenDecoder(int index, CodecContext& dec) const
    {
        const AVStream* s = ic_->streams[index];
        const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec)
            return AVERROR_DECODER_NOT_FOUND;
        dec.reset(avcodec_alloc_context3(codec));
        if (!dec)
            return AVERROR(ENOMEM);
        if (const int err = avcodec_parameters_to_context(dec.get(), s->codecpar); err < 0)
            return err;
        dec->pkt_timebase = s->time_base;
        dec->thread_count = 0;
        return avcodec_open2(dec.get(), codec, nullptr);
    }

private:
    InputFormat ic_;
    int video_ = -1;
    int audio_ = -1;
    double start_ = 0;
};

class ChannelPictures {
public:
    std::optional<QString> Open(const QString& path, double from)
    {
        if (auto why = input_.Open(path))
            return why;
        if (const int err = input_.OpenDecoder(input_.VideoIndex(), dec_); err < 0)
            return AvErrorText(err);
        input_.Seek(from);
        current_.reset(av_frame_alloc());
        next_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!current_ || !next_ || !packet_)
            return QStringLiteral("out of memory");
        hasNext_ = Decode(next_.get());
        return std::nullopt;
    }

    /// The picture shown at `seconds`: the last at or before it (the first before the channel
    /// starts, the last after it ends). Null when the channel gave no picture at all.
    const AVFrame* At(double seconds)
    {
        while (hasNext_ && (!hasCurrent_ || Time(next_.get()) <= seconds)) {
            std::swap(current_, next_);
            hasCurrent_ = true;
            av_frame_unref(next_.get());
            hasNext_ = Decode(next_.get());
        }
        return hasCurrent_ ? current_.get() : nullptr;
    }

private:
    double Time(const AVFrame* f) const { return input_.Seconds(f->best_effort_timestamp, input_.Video()); }

    bool Decode(AVFrame* out)
    {
        for (;;) {
            const int got = avcodec_receive_frame(dec_.get(), out);
            if (got >= 0)
                return true;
            if (got != AVERROR(EAGAIN) || ended_)
                return false;
            const int read = av_read_frame(input_.Context(), packet_.get());
            if (read < 0) {
                ended_ = true;
                avcodec_send_packet(dec_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == input_.VideoIndex())
                avcodec_send_packet(dec_.get(), packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    MovieInput input_;
    CodecContext dec_;
    Frame current_, next_;
    Packet packet_;
    bool hasCurrent_ = false, hasNext_ = false, ended_ = false;
};

// Every frame the decoder has ready, to take. A picture or sound the decoder cannot make out
// (damaged data) is left out; what is missing in the end is judged by the range's end.
template <typename Take>
int ReceiveFrames(AVCodecContext* dec, AVFrame* frame, const Take& take)
{
    while (avcodec_receive_frame(dec, frame) >= 0) {
        const int err = take(frame);
        av_frame_unref(frame);
        if (err < 0)
            return err;
    }
    return 0;
}
