#pragma once
// The clip's picture: the channels side by side in one 4:2:0 picture, and the readouts painted on
// the part under the panel. Used by ClipWriter only.

#include "ClipOverlay.h"
#include "FfmpegHandles.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The clip's picture is at most this wide: several channels side by side are scaled down to fit.
inline constexpr int kMaxClipWidth = 3840;

// The clip's picture: the channels side by side, each column the main picture's size (scaled
// down together when that is wider than kMaxClipWidth).
struct Canvas {
    int columnWidth = 0;
    int height = 0;
    int columns = 1;
    int Width() const { return columnWidth * columns; }
};

inline Canvas CanvasFor(int width, int height, int columns)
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
