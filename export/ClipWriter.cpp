/*
 * Writes a range of a recording as an MP4 clip with a GPS text track, in one of two ways. CopyClip
 * copies the video's packets unchanged from the key frame at or before the start, so the clip may
 * begin before the range. EncodeClip decodes from that key frame and drops pictures before the
 * start. It puts the other channels' pictures in columns beside the main one, paints each second's
 * readouts onto the panel and encodes with libx264. Both shift stamps to begin at zero, carry
 * sound as a copy, AAC or silence, and write text samples up to each picture's time. Both fail as
 * Unplayable when the recording's pictures end too early.
 */
#include "ClipWriter.h"

#include "AacWriter.h"
#include "ClipGps.h"
#include "ClipMuxer.h"
#include "ClipOverlay.h"
#include "ClipPicture.h"
#include "ExportLog.h"
#include "FfmpegHandles.h"
#include "MovieInput.h"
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

// Only status and message are set; the clip's times stay at their defaults.
ClipWriteResult Failure(ClipExportStatus status, const QString& message)
{
    ClipWriteResult r;
    r.status = status;
    r.message = message;
    return r;
}

QString WriteError(int code) { return QStringLiteral("the clip cannot be written: ") + AvErrorText(code); }

// ---- The readouts of a second ------------------------------------------------------------------

ClipReadout ReadoutFor(const ClipJob& job, std::int64_t second)
{
    ClipReadout r;
    // A speedUnit of 0 means km/h; any other value means m/h.
    r.unit = job.speedUnit == 0 ? QStringLiteral("km/h") : QStringLiteral("m/h");
    // A negative second reads index 0.
    const auto k = std::size_t(std::max<std::int64_t>(second, 0));
    std::int64_t utcMs = kNoGpsTime;
    if (k < job.gps.utcMs.size())
        utcMs = job.gps.utcMs[k];
    // Without a GPS time, the file's start time plus the offset is used; the minimum int64 marks
    // an unknown start. Example: start 1000 s, second 5 gives 1 005 000 ms.
    if (utcMs == kNoGpsTime && job.fileStartSeconds != std::numeric_limits<std::int64_t>::min())
        utcMs = (job.fileStartSeconds + second) * 1000;
    if (utcMs != kNoGpsTime)
        r.dateTime = QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // hasGps is set whenever the track has a sample for the second, whatever the sample holds.
    if (k < job.gps.gpsTrack.size()) {
        const GpsSample& g = job.gps.gpsTrack[k];
        r.hasGps = true;
        r.meterValue = MeterValueForSpeed(g.speed, job.speedUnit);
        const QString& h = g.hemispheres;
        // The hemisphere text's first letter goes with the latitude and its last with the
        // longitude; an empty text gives labels such as ":22.5".
        r.latitude = ClipCoordinateLabel(h.isEmpty() ? QChar() : h.front(), g.latitude, QLatin1Char('S'));
        r.longitude = ClipCoordinateLabel(h.isEmpty() ? QChar() : h.back(), g.longitude, QLatin1Char('W'));
    }
    return r;
}

// A recording whose pictures stop this much before the end of the range is cut off inside its
// media data (its index still promising more): half a second, or two frames where they are longer.
double MissingTolerance(const AVStream* video)
{
    const AVRational rate = video->avg_frame_rate;
    // Examples: 30 fps gives max(0.5, 0.067) = 0.5 s; 1 fps gives 2 s; an unknown rate gives 0.5
    // s.
    return std::max(0.5, rate.num > 0 && rate.den > 0 ? 2.0 * rate.den / rate.num : 0.0);
}

QString CutMessage(double lastPicture)
{
    return QStringLiteral("it is cut off: its pictures end at %1 s, before the end of the range")
        .arg(lastPicture, 0, 'f', 1);
}

}  // namespace

bool ProbeMovieLength(const QString& path, double* seconds, QString* why)
{
    MovieInput in;
    if (auto reason = in.Open(path)) {
        *why = *reason;
        return false;
    }
    // A duration that is unknown (AV_NOPTS_VALUE) or not positive is refused; otherwise it is in
    // AV_TIME_BASE units.
    if (in.Context()->duration == AV_NOPTS_VALUE || in.Context()->duration <= 0) {
        *why = QStringLiteral("its length is unknown");
        return false;
    }
    *seconds = double(in.Context()->duration) / AV_TIME_BASE;
    return true;
}

// ---- Lossless: a stream copy from the key frame at or before the start ---------------------------

ClipWriteResult CopyClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress)
{
    MovieInput in;
    if (auto why = in.Open(job.source))
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("the recording cannot be read: ") + *why);
    AVStream* vin = in.Video();
    AVStream* ain = in.Audio();

    ClipMuxer muxer;
    if (const int err = muxer.Open(job.url); err < 0)
        return Failure(ClipExportStatus::Unwritable, WriteError(err));
    // The query gives 1, 0, or a negative "don't know"; only a firm 0 refuses, so an unknown codec
    // is still tried.
    if (avformat_query_codec(muxer.Context()->oformat, vin->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("its video cannot be copied into an MP4 clip"));
    // Sound that MP4 cannot hold (PCM of some cameras) is encoded as AAC; sound that cannot be
    // decoded either becomes silence, so the GPS stays the third track.
    const bool copySound =
        ain && avformat_query_codec(muxer.Context()->oformat, ain->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    CodecContext adec;
    if (ain && !copySound && in.OpenDecoder(in.AudioIndex(), adec) < 0) {
        qCInfo(lcExport) << "the sound can be neither copied nor decoded; the clip gets silence";
        ain = nullptr;
    }

    // Where the copy starts: the key frame at or before the start.
    Packet packet(av_packet_alloc());
    if (!packet)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    double start = -1;
    // SeekToKeyFrame leaves the key frame's packet in `packet` and its time in `start`; the loop
    // handles that packet before reading more.
    if (!in.SeekToKeyFrame(job.from, packet.get(), &start))
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("no key frame at or before the start"));
    qCDebug(lcExport) << "lossless copy from the key frame at" << start << "s to" << job.to << "s";

    ClipWriteResult result;
    result.clipStart = start;
    // The small slack keeps rounding error from moving a whole second. Example: start 12.0 and end
    // 20.5 give firstSecond 12, length 8.5 and 9 seconds.
    result.firstSecond = std::int64_t(std::floor(start + 1e-6));
    const double length = job.to - start;
    result.seconds = std::int64_t(std::ceil(length - 1e-6));

    AVStream* vout = muxer.AddStream();
    if (!vout || avcodec_parameters_copy(vout->codecpar, vin->codecpar) < 0)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    // A zero tag lets the MP4 muxer choose its own tag instead of the source container's.
    vout->codecpar->codec_tag = 0;
    vout->time_base = vin->time_base;
    AacWriter sound;
    AVStream* aout = nullptr;
    if (copySound) {
        aout = muxer.AddStream();
        if (!aout || avcodec_parameters_copy(aout->codecpar, ain->codecpar) < 0)
            return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
        aout->codecpar->codec_tag = 0;
        aout->time_base = ain->time_base;
    } else if (const int err = OpenSound(sound, muxer, ain, length); err < 0) {
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    }
    Frame decoded(av_frame_alloc());
    if (!decoded)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    // Text samples for those seconds are handed over now and written interleaved through
    // WriteTextUpTo.
    muxer.AddText(ClipTextSamples(job.gps, result.firstSecond, result.seconds), length);
    if (const int err = muxer.Start(); err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));

    // The key frame's stamp becomes 0 in the clip; audioZero is the sound's stamp for the same
    // start.
    const std::int64_t videoZero = packet->pts;
    const std::int64_t audioZero = copySound ? in.Stamp(start, ain) : 0;
    // Without sound, audioDone starts true, so the loop ends on the video alone.
    bool videoDone = false, audioDone = !ain;
    double lastVideo = start;
    int err = 0;
    for (;;) {
        if (cancel.load())
            return Failure(ClipExportStatus::Cancelled, QStringLiteral("cancelled"));
        AVPacket* p = packet.get();
        if (p->stream_index == in.VideoIndex() && !videoDone) {
            const std::int64_t dts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            // A packet whose decode time reaches the end finishes the video; a missing dts falls
            // back to pts.
            if (dts != AV_NOPTS_VALUE && in.Seconds(dts, vin) >= job.to - 1e-6) {
                videoDone = true;
            } else if (p->pts != AV_NOPTS_VALUE && p->pts >= videoZero) {
                const double t = in.Seconds(p->pts, vin) - start;
                lastVideo = std::max(lastVideo, t + start);
                // Text due up to this picture's time is written first, so the muxer gets its
                // packets in time order.
                if ((err = muxer.WriteTextUpTo(t)) < 0)
                    break;
                if (progress && length > 0)
                    progress(std::clamp(t / length, 0.0, 1.0));
                p->pts -= videoZero;
                if (p->dts != AV_NOPTS_VALUE)
                    p->dts -= videoZero;
                p->stream_index = vout->index;
                p->pos = -1;
                // The muxer may have changed vout's time base at Start, so the stamps are
                // rescaled.
                av_packet_rescale_ts(p, vin->time_base, vout->time_base);
                if ((err = muxer.Write(p)) < 0)
                    break;
            }
        } else if (ain && !copySound && p->stream_index == in.AudioIndex() && !audioDone) {
            if (avcodec_send_packet(adec.get(), p) >= 0) {
                err = ReceiveFrames(adec.get(), decoded.get(), [&](const AVFrame* f) {
                    const std::int64_t ts = f->best_effort_timestamp;
                    // Frames without a time stamp are skipped; PushSound keeps only sound inside
                    // start..to and sets audioDone.
                    return ts == AV_NOPTS_VALUE ? 0
                                                : PushSound(sound, f, in.Seconds(ts, ain), start, job.to, &audioDone);
                });
                if (err < 0)
                    break;
            }
        } else if (ain && p->stream_index == in.AudioIndex() && !audioDone) {
            if (p->pts != AV_NOPTS_VALUE && in.Seconds(p->pts, ain) >= job.to - 1e-6) {
                audioDone = true;
            } else if (p->pts != AV_NOPTS_VALUE && p->pts >= audioZero) {
                p->pts -= audioZero;
                // A missing dts takes the shifted pts.
                p->dts = p->dts != AV_NOPTS_VALUE ? p->dts - audioZero : p->pts;
                p->stream_index = aout->index;
                p->pos = -1;
                av_packet_rescale_ts(p, ain->time_base, aout->time_base);
                if ((err = muxer.Write(p)) < 0)
                    break;
            }
        }
        // Checked before the unref, because it reads the packet.
        const bool farPast = in.FarPast(p, job.to);
        av_packet_unref(p);
        if ((videoDone && audioDone) || farPast)
            break;
        const int read = av_read_frame(in.Context(), p);
        // End of file ends the loop normally; the cut check below decides whether the recording
        // was long enough.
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
    // Example: at 30 fps with a range ending at 20 s, a last picture at 19.6 s passes and one at
    // 19.4 s fails.
    if (!videoDone && lastVideo < job.to - MissingTolerance(vin))
        return Failure(ClipExportStatus::Unplayable, CutMessage(lastVideo));
    if (!ain && (err = sound.PushSilence()) < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    // The AAC writer is finished whenever it was used, whether for re-encoded sound or for
    // silence.
    if (!copySound && (err = sound.Finish()) < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    if ((err = muxer.Finish()) < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    result.status = ClipExportStatus::Done;
    return result;
}

// ---- With the readouts: decode, paint, encode from exactly the start -----------------------------

ClipWriteResult EncodeClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress)
{
    MovieInput in;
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
    // Sizes of 0 or below, or above 16384, are refused before any buffer is sized from them.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("its picture size is not usable"));

    std::vector<std::unique_ptr<ChannelPictures>> channels;
    for (const QString& other : job.otherChannels) {
        auto channel = std::make_unique<ChannelPictures>();
        // Each other channel is opened at the start; one that fails stops the whole export.
        if (auto why = channel->Open(other, job.from))
            return Failure(ClipExportStatus::Unplayable, other + QStringLiteral(": cannot be read: ") + *why);
        channels.push_back(std::move(channel));
    }
    // Example: two 1920×1080 channels give a 3840 canvas at scale 1; three would be 5760 wide, so
    // each column becomes 1280×720.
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
    // The average rate is preferred, then r_frame_rate, then 30 fps.
    AVRational rate = vin->avg_frame_rate.num > 0 ? vin->avg_frame_rate : vin->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{30, 1};
    venc->width = canvas.Width();
    venc->height = canvas.height;
    venc->pix_fmt = AV_PIX_FMT_YUV420P;
    venc->color_range = AVCOL_RANGE_MPEG;
    // The source's color space is used, or BT.709 from 720 lines up and SMPTE 170M below. The same
    // value goes to RegionPainter, so its RGB round trip matches the encoder's.
    const int colorspace = vin->codecpar->color_space != AVCOL_SPC_UNSPECIFIED
                               ? int(vin->codecpar->color_space)
                               : (height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M);
    venc->colorspace = AVColorSpace(colorspace);
    // The encoder's time base matches the source's, so decoded stamps carry straight over into
    // pts.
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
    if (const int err = OpenSound(sound, muxer, ain, length); err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));
    ClipWriteResult result;
    result.clipStart = job.from;
    // Unlike the copy, the clip starts exactly at the range's start.
    result.firstSecond = std::int64_t(std::floor(job.from + 1e-6));
    result.seconds = std::int64_t(std::ceil(length - 1e-6));
    muxer.AddText(ClipTextSamples(job.gps, result.firstSecond, result.seconds), length);
    if (const int err = muxer.Start(); err < 0)
        return Failure(ClipExportStatus::WriteFailed, WriteError(err));

    // Decoding starts at the key frame at or before the start; the pictures before it are dropped.
    Packet packet(av_packet_alloc());
    double keyTime = 0;
    if (!packet || !in.SeekToKeyFrame(job.from, packet.get(), &keyTime))
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("no key frame at or before the start"));

    // Pictures within half a frame of either end decide membership. Example: at 25 fps from 10.0
    // s, a picture at 9.98 s is kept.
    const double frameSeconds = 1.0 / av_q2d(rate);
    RegionPainter painter(QSize(canvas.Width(), canvas.height), colorspace);
    // One scaler per column; each rebuilds its context when its input's size or format changes.
    std::vector<ColumnScaler> scalers(channels.size() + 1);
    Frame decoded(av_frame_alloc()), picture(av_frame_alloc());
    Packet encoded(av_packet_alloc());
    if (!decoded || !picture || !encoded)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = canvas.Width();
    picture->height = canvas.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return Failure(ClipExportStatus::WriteFailed, QStringLiteral("out of memory"));
    // Black where a channel has no picture yet.
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? canvas.height : canvas.height / 2;
        // 16 and 128 are black in limited range; each plane is filled to its full stride, padding
        // included.
        std::memset(picture->data[plane], plane == 0 ? 16 : 128, std::size_t(picture->linesize[plane]) * rows);
    }

    // lastPts keeps the encoder's stamps strictly increasing.
    std::int64_t lastPts = -1;
    double lastVideo = keyTime;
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
        // EAGAIN or EOF only means no more packets for now; any other code is an error.
        return err == AVERROR(EAGAIN) || err == AVERROR_EOF ? 0 : err;
    };

    // One decoded picture: kept when it is shown within the clip, painted and encoded.
    const auto takePicture = [&](AVFrame* f) -> int {
        const double t = in.Seconds(f->best_effort_timestamp, vin);
        lastVideo = std::max(lastVideo, t);
        if (t < job.from - frameSeconds / 2)
            return 0;
        if (t >= job.to - frameSeconds / 2) {
            videoDone = true;
            return 0;
        }
        // The encoder may still hold the previous picture's buffers; make_writable gives fresh
        // ones in that case.
        if (const int err = av_frame_make_writable(picture.get()); err < 0)
            return err;
        if (!scalers[0].Put(f, picture.get(), 0, canvas))
            return AVERROR(EINVAL);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // A channel without a picture at t keeps its column's previous content (black at
            // first); a failed Put there is ignored.
            if (const AVFrame* other = channels[i]->At(t))
                scalers[i + 1].Put(other, picture.get(), int(i) + 1, canvas);
        }
        // The readouts follow the recording's whole second, not the clip's.
        const std::int64_t second = std::int64_t(std::floor(t + 1e-6));
        if (!painter.Paint(picture.get(), ReadoutFor(job, second)))
            return AVERROR(EINVAL);
        // Stamps are counted from the start's stamp and held at 0 or above. A picture kept by the
        // half-frame slack lands on 0, and any repeat is pushed one tick later.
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
        return ts == AV_NOPTS_VALUE ? 0 : PushSound(sound, f, in.Seconds(ts, ain), job.from, job.to, &audioDone);
    };
    // Runs ReceiveFrames on either decoder with the matching handler.
    const auto receive = [&](AVCodecContext* dec, const auto& take) { return ReceiveFrames(dec, decoded.get(), take); };

    bool readFailed = false, first = true;
    int err = 0;
    while (!(videoDone && audioDone)) {
        if (cancel.load())
            return Failure(ClipExportStatus::Cancelled, QStringLiteral("cancelled"));
        // The key frame's packet is already read.
        const int read = first ? 0 : av_read_frame(in.Context(), packet.get());
        first = false;
        if (read < 0) {
            // End of file is normal; any other read error is reported as a cut, unless a write
            // error came first.
            readFailed = read != AVERROR_EOF;
            break;
        }
        if (packet->stream_index == in.VideoIndex() && !videoDone) {
            // A packet the decoder refuses is skipped without error.
            if (avcodec_send_packet(vdec.get(), packet.get()) >= 0)
                err = receive(vdec.get(), takePicture);
        } else if (ain && packet->stream_index == in.AudioIndex() && !audioDone) {
            if (avcodec_send_packet(adec.get(), packet.get()) >= 0)
                err = receive(adec.get(), takeSound);
        }
        const bool farPast = in.FarPast(packet.get(), job.to);
        av_packet_unref(packet.get());
        // The loop stops on the first error from the handlers or once the packets are far past the
        // end.
        if (err < 0 || farPast)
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
    // A range between two pictures, or past the recording's last picture, gives no frames and
    // fails here.
    if (err >= 0 && frames == 0)
        return Failure(ClipExportStatus::Unplayable, QStringLiteral("the range holds no picture"));
    if (err >= 0 && !videoDone && lastVideo < job.to - MissingTolerance(vin))
        return Failure(ClipExportStatus::Unplayable, CutMessage(lastVideo));
    if (err >= 0 && !ain)
        err = sound.PushSilence();
    // An empty frame flushes libx264's delayed pictures before the sound and the muxer are
    // finished.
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
