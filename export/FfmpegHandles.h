/*
 * Each FFmpeg type gets a deleter that calls its own release function, so a std::unique_ptr alias
 * frees it on every return; AvErrorText turns an FFmpeg error code into a QString for messages.
 */
#pragma once
// One owner for each of FFmpeg's objects, so every error path of the writer releases them.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

// avformat_close_input takes the pointer's address and nulls it; only the deleter's local copy is
// nulled, and the unique_ptr drops the pointer itself.
struct InputFormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
// Unlike the other deleters, av_audio_fifo_free takes the pointer itself, not its address.
struct AudioFifoFreer {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Sws = std::unique_ptr<SwsContext, SwsFreer>;
using Swr = std::unique_ptr<SwrContext, SwrFreer>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoFreer>;

/// FFmpeg's text for an error code.
inline QString AvErrorText(int code)
{
    // Zero-filled and sized to FFmpeg's largest error text, so the text fits whatever the code.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}
