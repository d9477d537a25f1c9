/*
 * Encodes a clip's audio track as AAC. Open creates a planar-float encoder and a muxer stream;
 * Push resamples each decoded frame to the encoder's format and rate and drops the samples lying
 * before the clip; PushSilence pads with silent frames; Finish flushes the encoder. All samples
 * pass through one audio FIFO, from which Drain takes encoder-frame-sized chunks, stamps each with
 * the running sample count as its pts, and stops at the clip's length, discarding what lies past
 * it. Open must succeed before any other member is used. The free helpers choose a rate and layout
 * AAC accepts and decide per frame what to skip and when the clip is done.
 */
#pragma once
// The clip's sound: AAC from decoded frames or silence, trimmed to the clip, through a queue of at
// most a frame or two. Used by ClipWriter only.

#include "ClipMuxer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

/// The rate of silence, and of sound at a rate AAC does not know.
inline constexpr int kSilenceRate = 48000;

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
        // A time base of one over the sample rate makes a pts a sample count, which is why Drain
        // can stamp frames with written_.
        enc_->time_base = AVRational{1, sampleRate};
        // Containers that want codec headers up front get them from the encoder's extradata
        // instead of inside the stream.
        if (muxer.Context()->oformat->flags & AVFMT_GLOBALHEADER)
            enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int err = avcodec_open2(enc_.get(), codec, nullptr); err < 0)
            return err;
        stream_ = muxer.AddStream();
        if (!stream_)
            return AVERROR(ENOMEM);
        // The stream starts on the encoder's time base; Encode still rescales every packet, so a
        // stream time base changed later by the muxer is honoured.
        stream_->time_base = enc_->time_base;
        if (const int err = avcodec_parameters_from_context(stream_->codecpar, enc_.get()); err < 0)
            return err;
        // Room for two encoder frames to start with, e.g. 2048 samples when frame_size is 1024;
        // av_audio_fifo_write grows the queue if more arrives.
        fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, layout.nb_channels, enc_->frame_size * 2));
        maxSamples_ = maxSamples;
        muxer_ = &muxer;
        return fifo_ ? 0 : AVERROR(ENOMEM);
    }

    /// Sound decoded from the recording; `skip` samples at its start lie before the clip.
    int Push(const AVFrame* decoded, std::int64_t skip)
    {
        // The resampler is built on the first call and rebuilt whenever the input sample format or
        // rate changes; inFormat_ starting at -1 also forces the first build.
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
        // An upper bound for the output, which can include samples the resampler held back from
        // earlier calls; swr_convert below returns how many it actually produced.
        converted->nb_samples = swr_get_out_samples(swr_.get(), decoded->nb_samples);
        if (converted->nb_samples <= 0)
            return 0;
        if (const int err = av_frame_get_buffer(converted.get(), 0); err < 0)
            return err;
        const int n = swr_convert(swr_.get(), converted->data, converted->nb_samples,
                                  const_cast<const std::uint8_t**>(decoded->extended_data), decoded->nb_samples);
        if (n < 0)
            return n;
        // skip is counted at the output rate. With n = 1024 and skip = 300, the 724 samples from
        // offset 300 are queued; with skip = 2000, from becomes 1024 and nothing is queued.
        const int from = int(std::clamp<std::int64_t>(skip, 0, n));
        if (n > from) {
            std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
            // Planes hold planar floats, so each channel's pointer moves forward by `from` floats.
            for (int c = 0; c < enc_->ch_layout.nb_channels && c < AV_NUM_DATA_POINTERS; ++c)
                planes[c] = converted->extended_data[c] + std::size_t(from) * sizeof(float);
            if (const int err = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), n - from); err < 0)
                return err;
        }
        // Only whole encoder frames leave here, apart from the piece that completes the clip; a
        // remainder waits in the queue for the next push.
        return Drain(false);
    }

    /// Silence up to the clip's length.
    int PushSilence()
    {
        // Queued samples count toward the length, so the loop stops once written plus queued
        // reaches it. With maxSamples 48000 and frame_size 1024, the 47th frame leaves 896 samples
        // to the end: Drain writes those 896 and resets the queue, dropping the other 128.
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

    // PushSound reads this to stop feeding frames once the clip's length is encoded.
    bool Full() const { return written_ >= maxSamples_; }
    int Rate() const { return enc_->sample_rate; }

    // Drain(true) lets a last short frame out; sending a null frame then puts the encoder into
    // draining mode and writes out the packets it still holds.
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
            // Stops when nothing is queued, or when a short chunk is neither the final call nor
            // the piece that brings written_ exactly to the clip's length, because the encoder
            // takes frame_size samples per frame except the last.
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
            // The read size comes from the queue's own count, so a short read can only mean an
            // internal inconsistency, reported as AVERROR_BUG.
            if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), n) != n)
                return AVERROR_BUG;
            // In 1/rate units the pts is the number of samples written before, e.g. the third full
            // 1024-sample frame gets 2048.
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
        // Packets are pulled until the encoder needs more input (EAGAIN) or is fully flushed
        // (EOF); both count as success below.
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
    // Samples handed to the encoder so far; it doubles as the next frame's pts.
    std::int64_t written_ = 0;
    std::int64_t maxSamples_ = 0;
};

// AAC knows a few sample rates only: any other is resampled to 48 kHz.
inline int AacRate(int wanted)
{
    const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
    // 44100 stays 44100; an unlisted rate such as 44000, or 0, becomes kSilenceRate.
    return std::find(std::begin(rates), std::end(rates), wanted) != std::end(rates) ? wanted : kSilenceRate;
}

// Opens the clip's sound: the recording's layout and rate (as AAC allows them), or mono silence.
inline int OpenSound(AacWriter& sound, ClipMuxer& muxer, const AVStream* in, double seconds)
{
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const int rate = AacRate(in ? in->codecpar->sample_rate : kSilenceRate);
    const int channels = in ? in->codecpar->ch_layout.nb_channels : 0;
    // The recording's layout is kept only for 1 to 8 channels; no stream, a zero count or more
    // than 8 channels give mono, and with no stream the rate is kSilenceRate.
    const AVChannelLayout& layout = channels > 0 && channels <= 8 ? in->codecpar->ch_layout : mono;
    // The length in samples is rounded at the chosen rate, e.g. 2.5 seconds at 44100 gives 110250.
    return sound.Open(muxer, rate, layout, std::llround(seconds * rate));
}

// Hands a decoded sound frame to the clip from `start` (seconds of the recording) to `end`; false
// once the frame lies past the end.
inline int PushSound(AacWriter& sound, const AVFrame* f, double t, double start, double end, bool* done)
{
    // A frame starting at or past the end finishes the clip without pushing anything.
    if (t >= end) {
        *done = true;
        return 0;
    }
    // The samples before the start, counted at the clip's rate (the frame is resampled first).
    const std::int64_t skip = std::llround((start - t) * sound.Rate());
    // A frame whose every sample lies before the start is skipped, its length first scaled to the
    // output rate, e.g. 1024 samples at 48000 against a skip of 1500.
    if (f->sample_rate > 0 && skip >= std::int64_t(f->nb_samples) * sound.Rate() / f->sample_rate)
        return 0;
    const int err = sound.Push(f, std::max<std::int64_t>(skip, 0));
    *done = sound.Full();
    return err;
}
