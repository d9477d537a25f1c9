#include "ClipWriter.h"

#include "ClipGps.h"
#include "ClipOverlay.h"
#include "ExportLog.h"
#include "FfmpegHandles.h"
#include "controls/MeterMath.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <QDateTime>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr AVRational kTextTimeBase{1, 1000};
constexpr int kSilenceRate = 48000;
// The clip's picture is at most this wide: several channels side by side are scaled down to fit.
constexpr int kMaxClipWidth = 3840;

ClipWriteResult Failure(ClipExportStatus status, const QString& message)
{
    ClipWriteResult r;
    r.status = status;
    r.message = message;
    return r;
}

QString WriteError(int code) { return QStringLiteral("the clip cannot be written: ") + AvErrorText(code); }

// ---- The clip's file: streams, the GPS text track, interleaved packets ------------------------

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
        text_ = AddStream();
        if (!text_)
            return;
        text_->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        text_->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        text_->time_base = kTextTimeBase;
        textSamples_ = std::move(samples);
        textEndMs_ = std::max<std::int64_t>(std::llround(durationSeconds * 1000), 1);
    }

    int Start()
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int err = avformat_write_header(oc_, &options);
        av_dict_free(&options);
        started_ = err >= 0;
        return err;
    }
    bool Started() const { return started_; }

    int Write(AVPacket* packet) { return av_interleaved_write_frame(oc_, packet); }

    /// Writes the GPS samples that start at or before clip second `seconds`.
    int WriteTextUpTo(double seconds)
    {
        while (text_ && nextText_ < textSamples_.size() && double(nextText_) <= seconds) {
            const QByteArray& bytes = textSamples_[nextText_];
            const std::int64_t start = std::int64_t(nextText_) * 1000;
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
        if (const int err = WriteTextUpTo(std::numeric_limits<double>::max()); err < 0)
            return err;
        if (const int err = av_write_trailer(oc_); err < 0)
            return err;
        const int err = avio_closep(&oc_->pb);
        return err < 0 ? err : (oc_->pb ? 0 : 0);
    }

private:
    AVFormatContext* oc_ = nullptr;
    bool started_ = false;
    AVStream* text_ = nullptr;
    std::vector<QByteArray> textSamples_;
    std::size_t nextText_ = 0;
    std::int64_t textEndMs_ = 0;
};

// ---- Sound: AAC from decoded frames or silence, trimmed to the clip ---------------------------

class AacWriter {
public:
    /// The encoder and its stream; maxSamples bounds what is written (the clip's length).
    int Open(ClipMuxer& muxer, int sampleRate, const AVChannelLayout& layout, std::int64_t maxSamples)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return AVERROR_ENCODER_NOT_FOUND;
        enc_.reset(avcodec_alloc_context3(codec));
        if (!enc_)
            return AVERROR(ENOMEM);
        enc_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        enc_->sample_rate = sampleRate;
        if (const int err = av_channel_layout_copy(&enc_->ch_layout, &layout); err < 0)
            return err;
        enc_->bit_rate = 128000;
        enc_->time_base = AVRational{1, sampleRate};
        if (muxer.Context()->oformat->flags & AVFMT_GLOBALHEADER)
            enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int err = avcodec_open2(enc_.get(), codec, nullptr); err < 0)
            return err;
        stream_ = muxer.AddStream();
        if (!stream_)
            return AVERROR(ENOMEM);
        stream_->time_base = enc_->time_base;
        if (const int err = avcodec_parameters_from_context(stream_->codecpar, enc_.get()); err < 0)
            return err;
        fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, layout.nb_channels, enc_->frame_size * 2));
        maxSamples_ = maxSamples;
        muxer_ = &muxer;
        return fifo_ ? 0 : AVERROR(ENOMEM);
    }

    /// Sound decoded from the recording; `skip` samples at its start lie before the clip.
    int Push(const AVFrame* decoded, std::int64_t skip)
    {
        if (!swr_ || decoded->format != inFormat_ || decoded->sample_rate != inRate_) {
            SwrContext* swr = nullptr;
            int err = swr_alloc_set_opts2(&swr, &enc_->ch_layout, AV_SAMPLE_FMT_FLTP, enc_->sample_rate,
                                          const_cast<AVChannelLayout*>(&decoded->ch_layout),
                                          AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr);
            swr_.reset(swr);
            if (err < 0 || (err = swr_init(swr_.get())) < 0)
                return err;
            inFormat_ = decoded->format;
            inRate_ = decoded->sample_rate;
        }
        Frame converted(av_frame_alloc());
        if (!converted)
            return AVERROR(ENOMEM);
        converted->format = AV_SAMPLE_FMT_FLTP;
        converted->sample_rate = enc_->sample_rate;
        av_channel_layout_copy(&converted->ch_layout, &enc_->ch_layout);
        converted->nb_samples = swr_get_out_samples(swr_.get(), decoded->nb_samples);
        if (converted->nb_samples <= 0)
            return 0;
        if (const int err = av_frame_get_buffer(converted.get(), 0); err < 0)
            return err;
        const int n = swr_convert(swr_.get(), converted->data, converted->nb_samples,
                                  const_cast<const std::uint8_t**>(decoded->extended_data), decoded->nb_samples);
        if (n < 0)
            return n;
        const int from = int(std::clamp<std::int64_t>(skip, 0, n));
        if (n > from) {
            std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
            for (int c = 0; c < enc_->ch_layout.nb_channels && c < AV_NUM_DATA_POINTERS; ++c)
                planes[c] = converted->extended_data[c] + std::size_t(from) * sizeof(float);
            if (const int err = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), n - from); err < 0)
                return err;
        }
        return Drain(false);
    }

    /// Silence up to the clip's length.
    int PushSilence()
    {
        while (written_ + av_audio_fifo_size(fifo_.get()) < maxSamples_) {
            Frame silence(av_frame_alloc());
            if (!silence)
                return AVERROR(ENOMEM);
            silence->format = AV_SAMPLE_FMT_FLTP;
            silence->sample_rate = enc_->sample_rate;
            av_channel_layout_copy(&silence->ch_layout, &enc_->ch_layout);
            silence->nb_samples = enc_->frame_size;
            if (const int err = av_frame_get_buffer(silence.get(), 0); err < 0)
                return err;
            av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, enc_->ch_layout.nb_channels,
                                   AV_SAMPLE_FMT_FLTP);
            if (const int err = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(silence->extended_data),
                                                    silence->nb_samples);
                err < 0)
                return err;
            if (const int err = Drain(false); err < 0)
                return err;
        }
        return 0;
    }

    bool Full() const { return written_ >= maxSamples_; }

    int Finish()
    {
        if (const int err = Drain(true); err < 0)
            return err;
        return Encode(nullptr);
    }

private:
    int Drain(bool last)
    {
        while (written_ < maxSamples_) {
            const int available = av_audio_fifo_size(fifo_.get());
            int n = int(std::min<std::int64_t>({enc_->frame_size, available, maxSamples_ - written_}));
            if (n <= 0 || (n < enc_->frame_size && !last && written_ + n < maxSamples_))
                break;
            Frame frame(av_frame_alloc());
            if (!frame)
                return AVERROR(ENOMEM);
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = enc_->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &enc_->ch_layout);
            frame->nb_samples = n;
            if (const int err = av_frame_get_buffer(frame.get(), 0); err < 0)
                return err;
            if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), n) != n)
                return AVERROR_BUG;
            frame->pts = written_;
            written_ += n;
            if (const int err = Encode(frame.get()); err < 0)
                return err;
        }
        // What lies past the clip's end is dropped, so the queue never grows.
        if (written_ >= maxSamples_)
            av_audio_fifo_reset(fifo_.get());
        return 0;
    }

    int Encode(const AVFrame* frame)
    {
        int err = avcodec_send_frame(enc_.get(), frame);
        if (err < 0)
            return err;
        Packet packet(av_packet_alloc());
        if (!packet)
            return AVERROR(ENOMEM);
        while ((err = avcodec_receive_packet(enc_.get(), packet.get())) >= 0) {
            packet->stream_index = stream_->index;
            av_packet_rescale_ts(packet.get(), enc_->time_base, stream_->time_base);
            if ((err = muxer_->Write(packet.get())) < 0)
                return err;
        }
        return err == AVERROR(EAGAIN) || err == AVERROR_EOF ? 0 : err;
    }

    CodecContext enc_;
    AVStream* stream_ = nullptr;
    ClipMuxer* muxer_ = nullptr;
    Swr swr_;
    int inFormat_ = -1;
    int inRate_ = 0;
    AudioFifo fifo_;
    std::int64_t written_ = 0;
    std::int64_t maxSamples_ = 0;
};

// ---- The recording read: its streams, seeking, decoding ---------------------------------------

class Input {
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

    /// Goes to the key frame at or before `seconds`.
    int Seek(double seconds)
    {
        const std::int64_t ts = std::llround((seconds + start_) * AV_TIME_BASE);
        return avformat_seek_file(ic_.get(), -1, INT64_MIN, ts, ts, 0);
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

// ---- One channel's pictures in time order, for the side-by-side picture ------------------------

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

    Input input_;
    CodecContext dec_;
    Frame current_, next_;
    Packet packet_;
    bool hasCurrent_ = false, hasNext_ = false, ended_ = false;
};

// ---- The readouts of a second ------------------------------------------------------------------

ClipReadout ReadoutFor(const ClipJob& job, std::int64_t second)
{
    ClipReadout r;
    r.unit = job.speedUnit == 0 ? QStringLiteral("km/h") : QStringLiteral("m/h");
    const auto k = std::size_t(std::max<std::int64_t>(second, 0));
    std::int64_t utcMs = kNoGpsTime;
    if (k < job.gps.utcMs.size())
        utcMs = job.gps.utcMs[k];
    if (utcMs == kNoGpsTime && job.fileStartSeconds != std::numeric_limits<std::int64_t>::min())
        utcMs = (job.fileStartSeconds + second) * 1000;
    if (utcMs != kNoGpsTime)
        r.dateTime = QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (k < job.gps.gpsTrack.size()) {
        const GpsSample& g = job.gps.gpsTrack[k];
        r.hasGps = true;
        r.meterValue = MeterValueForSpeed(g.speed, job.speedUnit);
        const QString& h = g.hemispheres;
        r.latitude = ClipCoordinateLabel(h.isEmpty() ? QChar() : h.front(), g.latitude, QLatin1Char('S'));
        r.longitude = ClipCoordinateLabel(h.isEmpty() ? QChar() : h.back(), g.longitude, QLatin1Char('W'));
    }
    return r;
}

// The sound track of the clip: the recording's own when it can be copied, or silence.
struct SoundPlan {
    bool copy = false;
    AVStream* out = nullptr;
};

}  // namespace

// ---- Lossless: a stream copy from the key frame at or before the start ---------------------------

ClipWriteResult CopyClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress)
{
    Input in;
    if (auto why = in.Open(job.source))
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("the recording cannot be read: ") + *why);
    AVStream* vin = in.Video();
    AVStream* ain = in.Audio();

    ClipMuxer muxer;
    if (const int err = muxer.Open(job.url); err < 0)
        return Failure(ClipExportStatus::Unwritable, WriteError(err));
    if (avformat_query_codec(muxer.Context()->oformat, vin->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("its video cannot be copied into an MP4 clip"));
    if (ain && avformat_query_codec(muxer.Context()->oformat, ain->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
        qCInfo(lcExport) << "the sound cannot be copied into MP4; the clip gets silence";
        ain = nullptr;
    }

    // Where the copy starts: the first video packet after seeking, a key frame.
    if (const int err = in.Seek(job.from); err < 0)
        return Failure(ClipExportStatus::Unplayable,
                       QStringLiteral("the recording cannot be read: ") + AvErrorText(err));
    Packet packet(av_packet_alloc());
    if (!packet)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    double start = -1;
    for (int guard = 0; start < 0 && guard < 10000; ++guard) {
        const int err = av_read_frame(in.Context(), packet.get());
        if (err < 0)
            break;
        if (packet->stream_index == in.VideoIndex() && (packet->flags & AV_PKT_FLAG_KEY) &&
            packet->pts != AV_NOPTS_VALUE) {
            start = in.Seconds(packet->pts, vin);
            break;
        }
        av_packet_unref(packet.get());
    }
    if (start < 0 || start > job.from + 1e-6)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("no key frame at or before the start"));
    qCDebug(lcExport) << "lossless copy from the key frame at" << start << "s to" << job.to << "s";

    ClipWriteResult result;
    result.clipStart = start;
    result.firstSecond = std::int64_t(std::floor(start + 1e-6));
    const double length = job.to - start;
    result.seconds = std::int64_t(std::ceil(length - 1e-6));

    AVStream* vout = muxer.AddStream();
    if (!vout || avcodec_parameters_copy(vout->codecpar, vin->codecpar) < 0)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    vout->codecpar->codec_tag = 0;
    vout->time_base = vin->time_base;
    AacWriter silence;
    AVStream* aout = nullptr;
    if (ain) {
        aout = muxer.AddStream();
        if (!aout || avcodec_parameters_copy(aout->codecpar, ain->codecpar) < 0)
            return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
        aout->codecpar->codec_tag = 0;
        aout->time_base = ain->time_base;
    } else {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (const int err = silence.Open(muxer, kSilenceRate, mono, std::llround(length * kSilenceRate)); err < 0)
            return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    }
    muxer.AddText(ClipTextSamples(job.gps, result.firstSecond, result.seconds), length);
    if (const int err = muxer.Start(); err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));

    const std::int64_t videoZero = packet->pts;
    const std::int64_t audioZero = ain ? in.Stamp(start, ain) : 0;
    bool videoDone = false, audioDone = !ain;
    int err = 0;
    for (;;) {
        if (cancel.load())
            return Failure(ClipExportStatus::Cancelled, QStringLiteral("cancelled"));
        AVPacket* p = packet.get();
        if (p->stream_index == in.VideoIndex() && !videoDone) {
            const std::int64_t dts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            if (dts != AV_NOPTS_VALUE && in.Seconds(dts, vin) >= job.to - 1e-6) {
                videoDone = true;
            } else if (p->pts != AV_NOPTS_VALUE && p->pts >= videoZero) {
                const double t = in.Seconds(p->pts, vin) - start;
                if ((err = muxer.WriteTextUpTo(t)) < 0)
                    break;
                if (progress && length > 0)
                    progress(std::clamp(t / length, 0.0, 1.0));
                p->pts -= videoZero;
                if (p->dts != AV_NOPTS_VALUE)
                    p->dts -= videoZero;
                p->stream_index = vout->index;
                p->pos = -1;
                av_packet_rescale_ts(p, vin->time_base, vout->time_base);
                if ((err = muxer.Write(p)) < 0)
                    break;
            }
        } else if (ain && p->stream_index == in.AudioIndex() && !audioDone) {
            if (p->pts != AV_NOPTS_VALUE && in.Seconds(p->pts, ain) >= job.to - 1e-6) {
                audioDone = true;
            } else if (p->pts != AV_NOPTS_VALUE && p->pts >= audioZero) {
                p->pts -= audioZero;
                p->dts = p->dts != AV_NOPTS_VALUE ? p->dts - audioZero : p->pts;
                p->stream_index = aout->index;
                p->pos = -1;
                av_packet_rescale_ts(p, ain->time_base, aout->time_base);
                if ((err = muxer.Write(p)) < 0)
                    break;
            }
        }
        av_packet_unref(p);
        if (videoDone && audioDone)
            break;
        const int read = av_read_frame(in.Context(), p);
        if (read == AVERROR_EOF)
            break;
        if (read < 0) {
            // A cut in the media data: the clip would end early.
            return Failure(ClipExportStatus::Unplayable,
                           QStringLiteral("the recording cannot be read: ") + AvErrorText(read));
        }
    }
    if (err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    if (!ain && ((err = silence.PushSilence()) < 0 || (err = silence.Finish()) < 0))
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    if ((err = muxer.Finish()) < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    result.status = ClipExportStatus::Done;
    return result;
}

// ---- With the readouts: decode, paint, encode from exactly the start -----------------------------

namespace {

// The clip's picture: the channels side by side, each column the main picture's size (scaled
// down together when that is wider than kMaxClipWidth).
struct Canvas {
    int columnWidth = 0;
    int height = 0;
    int columns = 1;
    int Width() const { return columnWidth * columns; }
};

Canvas CanvasFor(int width, int height, int columns)
{
    Canvas c;
    c.columns = columns;
    double scale = 1.0;
    if (width * columns > kMaxClipWidth)
        scale = double(kMaxClipWidth) / (width * columns);
    c.columnWidth = std::max(2, int(width * scale) & ~1);
    c.height = std::max(2, int(height * scale) & ~1);
    return c;
}

// Paints the readouts on the part of a 4:2:0 picture under the panel: that part only is turned
// into RGB, painted with QPainter and turned back.
class RegionPainter {
public:
    RegionPainter(QSize picture, int colorspace) : overlay_(picture)
    {
        region_ = overlay_.PanelRect().intersected(QRect(QPoint(0, 0), picture));
        region_.setLeft(region_.left() & ~1);
        region_.setTop(region_.top() & ~1);
        region_.setWidth(region_.width() & ~1);
        region_.setHeight(region_.height() & ~1);
        if (region_.isEmpty())
            return;
        // swscale writes past a row's end in wide steps: both scratch pictures get room for it.
        const int stride = (region_.width() * 4 + 63) & ~63;
        rgbBuffer_.assign(std::size_t(stride) * std::size_t(region_.height() + 4), 0);
        image_ = QImage(rgbBuffer_.data(), region_.width(), region_.height(), stride, QImage::Format_RGB32);
        yuv_.reset(av_frame_alloc());
        if (yuv_) {
            yuv_->format = AV_PIX_FMT_YUV420P;
            yuv_->width = region_.width();
            yuv_->height = region_.height();
            if (av_frame_get_buffer(yuv_.get(), 64) < 0)
                yuv_.reset();
        }
        const int* coefficients = sws_getCoefficients(colorspace);
        toRgb_.reset(sws_getContext(region_.width(), region_.height(), AV_PIX_FMT_YUV420P, region_.width(),
                                    region_.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        toYuv_.reset(sws_getContext(region_.width(), region_.height(), AV_PIX_FMT_BGRA, region_.width(),
                                    region_.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (toRgb_)
            sws_setColorspaceDetails(toRgb_.get(), coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
        if (toYuv_)
            sws_setColorspaceDetails(toYuv_.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }

    bool Paint(AVFrame* frame, const ClipReadout& readout)
    {
        if (region_.isEmpty())
            return true;
        if (!toRgb_ || !toYuv_ || !yuv_)
            return false;
        const int x = region_.left(), y = region_.top();
        // sws_scale reads four planes and strides whatever the format uses.
        std::uint8_t* planes[4] = {frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0] + x,
                                   frame->data[1] + std::ptrdiff_t(y / 2) * frame->linesize[1] + x / 2,
                                   frame->data[2] + std::ptrdiff_t(y / 2) * frame->linesize[2] + x / 2, nullptr};
        const int strides[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], 0};
        std::uint8_t* rgb[4] = {image_.bits(), nullptr, nullptr, nullptr};
        const int rgbStride[4] = {int(image_.bytesPerLine()), 0, 0, 0};
        sws_scale(toRgb_.get(), planes, strides, 0, region_.height(), rgb, rgbStride);
        {
            QPainter painter(&image_);
            painter.translate(-region_.topLeft());
            overlay_.Paint(painter, readout);
        }
        const std::uint8_t* rgbIn[4] = {image_.constBits(), nullptr, nullptr, nullptr};
        sws_scale(toYuv_.get(), rgbIn, rgbStride, 0, region_.height(), yuv_->data, yuv_->linesize);
        // Back into the picture row by row, exactly the region's width.
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? region_.height() : region_.height() / 2;
            const int bytes = plane == 0 ? region_.width() : region_.width() / 2;
            for (int row = 0; row < rows; ++row)
                std::memcpy(planes[plane] + std::ptrdiff_t(row) * strides[plane],
                            yuv_->data[plane] + std::ptrdiff_t(row) * yuv_->linesize[plane], std::size_t(bytes));
        }
        return true;
    }

private:
    ClipOverlay overlay_;
    QRect region_;
    std::vector<std::uint8_t> rgbBuffer_;
    QImage image_;
    Frame yuv_;
    Sws toRgb_, toYuv_;
};

// Scales one channel's picture into its column of the clip's picture.
class ColumnScaler {
public:
    bool Put(const AVFrame* in, AVFrame* out, int column, const Canvas& canvas)
    {
        if (!sws_ || in->width != width_ || in->height != height_ || in->format != format_) {
            sws_.reset(sws_getContext(in->width, in->height, AVPixelFormat(in->format), canvas.columnWidth,
                                      canvas.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
            width_ = in->width;
            height_ = in->height;
            format_ = in->format;
        }
        if (!sws_)
            return false;
        const int x = column * canvas.columnWidth;
        std::uint8_t* dst[4] = {out->data[0] + x, out->data[1] + x / 2, out->data[2] + x / 2, nullptr};
        const int strides[4] = {out->linesize[0], out->linesize[1], out->linesize[2], 0};
        sws_scale(sws_.get(), in->data, in->linesize, 0, in->height, dst, strides);
        return true;
    }

private:
    Sws sws_;
    int width_ = 0, height_ = 0, format_ = -1;
};

}  // namespace

ClipWriteResult EncodeClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress)
{
    Input in;
    if (auto why = in.Open(job.source))
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("the recording cannot be read: ") + *why);
    AVStream* vin = in.Video();
    AVStream* ain = in.Audio();
    CodecContext vdec, adec;
    if (const int err = in.OpenDecoder(in.VideoIndex(), vdec); err < 0)
        return Failure(ClipExportStatus::Unplayable,
                       QStringLiteral("its video cannot be decoded: ") + AvErrorText(err));
    if (ain && in.OpenDecoder(in.AudioIndex(), adec) < 0) {
        qCInfo(lcExport) << "the sound cannot be decoded; the clip gets silence";
        ain = nullptr;
    }
    const int width = vin->codecpar->width, height = vin->codecpar->height;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("its picture size is not usable"));

    std::vector<std::unique_ptr<ChannelPictures>> channels;
    for (const QString& other : job.otherChannels) {
        auto channel = std::make_unique<ChannelPictures>();
        if (auto why = channel->Open(other, job.from))
            return Failure(ClipExportStatus::Unplayable, other + QStringLiteral(": cannot be read: ") + *why);
        channels.push_back(std::move(channel));
    }
    const Canvas canvas = CanvasFor(width, height, 1 + int(channels.size()));

    ClipMuxer muxer;
    if (const int err = muxer.Open(job.url); err < 0)
        return Failure(ClipExportStatus::Unwritable, WriteError(err));

    // The video encoder: H.264 through libx264, veryfast, quality 20.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("the H.264 encoder (libx264) is missing"));
    CodecContext venc(avcodec_alloc_context3(h264));
    if (!venc)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    AVRational rate = vin->avg_frame_rate.num > 0 ? vin->avg_frame_rate : vin->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{30, 1};
    venc->width = canvas.Width();
    venc->height = canvas.height;
    venc->pix_fmt = AV_PIX_FMT_YUV420P;
    venc->color_range = AVCOL_RANGE_MPEG;
    const int colorspace = vin->codecpar->color_space != AVCOL_SPC_UNSPECIFIED
                               ? int(vin->codecpar->color_space)
                               : (height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M);
    venc->colorspace = AVColorSpace(colorspace);
    venc->time_base = vin->time_base;
    venc->framerate = rate;
    venc->sample_aspect_ratio = AVRational{1, 1};
    if (muxer.Context()->oformat->flags & AVFMT_GLOBALHEADER)
        venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(venc->priv_data, "preset", "veryfast", 0);
    av_opt_set(venc->priv_data, "crf", "20", 0);
    if (const int err = avcodec_open2(venc.get(), h264, nullptr); err < 0)
        return Failure(ClipExportStatus::WriteFailed,
                       QStringLiteral("the H.264 encoder cannot start: ") + AvErrorText(err));
    AVStream* vout = muxer.AddStream();
    if (!vout || avcodec_parameters_from_context(vout->codecpar, venc.get()) < 0)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    vout->time_base = venc->time_base;
    vout->avg_frame_rate = rate;

    const double length = job.to - job.from;
    AacWriter sound;
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        const int sampleRate = ain ? ain->codecpar->sample_rate : kSilenceRate;
        const AVChannelLayout& layout = ain && ain->codecpar->ch_layout.nb_channels > 0 &&
                                                ain->codecpar->ch_layout.nb_channels <= 8
                                            ? ain->codecpar->ch_layout
                                            : mono;
        if (const int err = sound.Open(muxer, sampleRate, layout, std::llround(length * sampleRate)); err < 0)
            return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    }
    ClipWriteResult result;
    result.clipStart = job.from;
    result.firstSecond = std::int64_t(std::floor(job.from + 1e-6));
    result.seconds = std::int64_t(std::ceil(length - 1e-6));
    muxer.AddText(ClipTextSamples(job.gps, result.firstSecond, result.seconds), length);
    if (const int err = muxer.Start(); err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));

    if (const int err = in.Seek(job.from); err < 0)
        return Failure(ClipExportStatus::Unplayable,
                       QStringLiteral("the recording cannot be read: ") + AvErrorText(err));

    const double frameSeconds = 1.0 / av_q2d(rate);
    RegionPainter painter(QSize(canvas.Width(), canvas.height), colorspace);
    std::vector<ColumnScaler> scalers(channels.size() + 1);
    Frame decoded(av_frame_alloc()), picture(av_frame_alloc()), sampleFrame(av_frame_alloc());
    Packet packet(av_packet_alloc()), encoded(av_packet_alloc());
    if (!decoded || !picture || !sampleFrame || !packet || !encoded)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = canvas.Width();
    picture->height = canvas.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));

    std::int64_t lastPts = -1;
    bool videoDone = false, audioDone = !ain;
    std::int64_t frames = 0;

    const auto drainEncoder = [&]() -> int {
        int err;
        while ((err = avcodec_receive_packet(venc.get(), encoded.get())) >= 0) {
            encoded->stream_index = vout->index;
            av_packet_rescale_ts(encoded.get(), venc->time_base, vout->time_base);
            if ((err = muxer.Write(encoded.get())) < 0)
                return err;
        }
        return err == AVERROR(EAGAIN) || err == AVERROR_EOF ? 0 : err;
    };

    // One decoded picture: kept when it is shown within the clip, painted and encoded.
    const auto takePicture = [&](AVFrame* f) -> int {
        const double t = in.Seconds(f->best_effort_timestamp, vin);
        if (t < job.from - frameSeconds / 2)
            return 0;
        if (t >= job.to - frameSeconds / 2) {
            videoDone = true;
            return 0;
        }
        if (const int err = av_frame_make_writable(picture.get()); err < 0)
            return err;
        if (!scalers[0].Put(f, picture.get(), 0, canvas))
            return AVERROR(EINVAL);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (const AVFrame* other = channels[i]->At(t))
                scalers[i + 1].Put(other, picture.get(), int(i) + 1, canvas);
        }
        const std::int64_t second = std::int64_t(std::floor(t + 1e-6));
        if (!painter.Paint(picture.get(), ReadoutFor(job, second)))
            return AVERROR(EINVAL);
        std::int64_t pts = std::max<std::int64_t>(f->best_effort_timestamp - in.Stamp(job.from, vin), 0);
        if (pts <= lastPts)
            pts = lastPts + 1;
        lastPts = pts;
        picture->pts = pts;
        const double clipTime = double(pts) * av_q2d(vin->time_base);
        if (const int err = muxer.WriteTextUpTo(clipTime); err < 0)
            return err;
        if (const int err = avcodec_send_frame(venc.get(), picture.get()); err < 0)
            return err;
        ++frames;
        if (progress && length > 0)
            progress(std::clamp(clipTime / length, 0.0, 1.0));
        return drainEncoder();
    };

    const auto takeSound = [&](AVFrame* f) -> int {
        const std::int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            return 0;
        const double t = in.Seconds(ts, ain);
        if (t >= job.to) {
            audioDone = true;
            return 0;
        }
        const std::int64_t skip = std::llround((job.from - t) * ain->codecpar->sample_rate);
        if (skip >= f->nb_samples)
            return 0;
        const int err = sound.Push(f, std::max<std::int64_t>(skip, 0));
        if (sound.Full())
            audioDone = true;
        return err;
    };

    const auto receive = [&](AVCodecContext* dec, const auto& take) -> int {
        int err;
        while ((err = avcodec_receive_frame(dec, decoded.get())) >= 0) {
            err = take(decoded.get());
            av_frame_unref(decoded.get());
            if (err < 0)
                return err;
        }
        return err == AVERROR(EAGAIN) || err == AVERROR_EOF ? 0 : err;
    };

    bool readFailed = false;
    int err = 0;
    while (!(videoDone && audioDone)) {
        if (cancel.load())
            return Failure(ClipExportStatus::Cancelled, QStringLiteral("cancelled"));
        const int read = av_read_frame(in.Context(), packet.get());
        if (read < 0) {
            readFailed = read != AVERROR_EOF;
            break;
        }
        if (packet->stream_index == in.VideoIndex() && !videoDone) {
            if (avcodec_send_packet(vdec.get(), packet.get()) >= 0)
                err = receive(vdec.get(), takePicture);
        } else if (ain && packet->stream_index == in.AudioIndex() && !audioDone) {
            if (avcodec_send_packet(adec.get(), packet.get()) >= 0)
                err = receive(adec.get(), takeSound);
        }
        av_packet_unref(packet.get());
        if (err < 0)
            break;
    }
    if (err >= 0 && readFailed)
        return Failure(ClipExportStatus::Unplayable,
                       QStringLiteral("the recording cannot be read to the end of the range"));
    // The decoders' last pictures and sound, then the encoders' last packets.
    if (err >= 0 && !videoDone && avcodec_send_packet(vdec.get(), nullptr) >= 0)
        err = receive(vdec.get(), takePicture);
    if (err >= 0 && ain && !audioDone && avcodec_send_packet(adec.get(), nullptr) >= 0)
        err = receive(adec.get(), takeSound);
    if (err >= 0 && frames == 0)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("the range holds no picture"));
    if (err >= 0 && !ain)
        err = sound.PushSilence();
    if (err >= 0 && (err = avcodec_send_frame(venc.get(), nullptr)) >= 0)
        err = drainEncoder();
    if (err >= 0)
        err = sound.Finish();
    if (err >= 0)
        err = muxer.Finish();
    if (err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    qCDebug(lcExport) << "encoded" << frames << "pictures of" << canvas.Width() << "x" << canvas.height;
    result.status = ClipExportStatus::Done;
    return result;
}
