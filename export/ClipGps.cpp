/*
 * Turns one second of the recording's GPS and G-sensor data back into the player's own text
 * record, and builds the per-second lists a clip needs. ClipTextSamples calls NativeRecordFor for
 * each sample of the clip's text track and puts a two-byte length in front of each. ClipSeconds
 * copies the same seconds for the GPX file and the log beside the clip. A missing G-sensor value
 * or GPS time is replaced by an empty sample or kNoGpsTime, so the three series need not be the
 * same length.
 */
#include "ClipGps.h"

#include "gps/GpsRecord.h"
#include "gps/Numbers.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t kMaxPayload = 512;  // the reader's sample buffer

// Shortest text that reads back as the same double, '.' whatever the locale.
QByteArray Shortest(double value)
{
    // Thirty-two characters hold any double's shortest form, so to_chars does not fail here.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, result.ptr - text);
}

// Degrees and minutes (ddmm.mmmmmmm) of a decimal-degree text. Seven decimals of a minute keep the
// six decimals of a degree: the reader gives back the same "%f" text.
QByteArray DegreesMinutes(const QString& decimal)
{
    // The sign is dropped here; the hemisphere letter carries it. For example, "-33.5" gives 33
    // degrees and 30 minutes, written as "3330.0000000".
    const double value = std::fabs(ReadDecimalPrefix(decimal.toStdString()));
    const double degrees = std::floor(value);
    return QByteArray::number(degrees * 100 + (value - degrees) * 60, 'f', 7);
}

// The speed field: a number the reader turns back into speed km/h (it divides by 1.852 and
// truncates).
QByteArray SpeedField(std::int32_t kmh)
{
    // Starts from the rounded product, then steps down and up until the reader's truncating
    // division gives kmh back. For example, 10 gives llround(18.52) = 19, and 19 / 1.852 = 10.26
    // truncates to 10.
    std::int64_t r = std::llround(double(kmh) * 1.852);
    for (int i = 0; i < 4 && std::trunc(double(r) / 1.852) > kmh; ++i)
        --r;
    for (int i = 0; i < 4 && std::trunc(double(r) / 1.852) < kmh; ++i)
        ++r;
    return QByteArray::number(qlonglong(r));
}

}  // namespace

QByteArray NativeRecordFor(const GpsSample& gps, const GSensorSample& g, std::int64_t utcMs)
{
    const QByteArray sensor = Shortest(g.x) + ',' + Shortest(g.y) + ',' + Shortest(g.z) + ';';
    // "0.0" in both coordinates marks a second without a position, the same test ExportClip uses.
    const bool positioned = gps.latitude != QLatin1String("0.0") || gps.longitude != QLatin1String("0.0");
    if (!positioned)
        return "V,,,,,,,," + sensor;
    QByteArray time = ",";
    if (utcMs != kNoGpsTime) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
        time = t.toString(QStringLiteral("HHmmss,ddMMyy")).toLatin1();
    }
    // Uses the element's own hemisphere character when it has one, and otherwise the sign of the
    // decimal text.
    const auto letter = [&](int i, char positive, char negative, const QString& number) {
        if (gps.hemispheres.size() > i)
            return QByteArray(1, char(gps.hemispheres[i].toLatin1()));
        return QByteArray(1, number.startsWith(QLatin1Char('-')) ? negative : positive);
    };
    return "A," + time + ',' + DegreesMinutes(gps.latitude) + ',' + letter(0, 'N', 'S', gps.latitude) + ',' +
           DegreesMinutes(gps.longitude) + ',' + letter(1, 'E', 'W', gps.longitude) + ',' + SpeedField(gps.speed) +
           ',' + sensor;
}

std::vector<QByteArray> ClipTextSamples(const GpsTracks& source, std::int64_t firstSecond, std::int64_t seconds)
{
    std::vector<QByteArray> samples;
    const auto size = std::int64_t(source.gpsTrack.size());
    // The first sample stands for the second before firstSecond, so the track can hold one more
    // sample than the elements left. For example, with size 10 and firstSecond 8, up to 3 samples
    // are made, from elements 7, 8 and 9.
    if (firstSecond < 0 || firstSecond >= size || seconds <= 0)
        return samples;
    const std::int64_t count = std::min(seconds, size - firstSecond + 1);
    samples.reserve(std::size_t(count));
    for (std::int64_t j = 0; j < count; ++j) {
        // With firstSecond 0, samples 0 and 1 both carry element 0.
        const auto k = std::size_t(std::max<std::int64_t>(firstSecond + j - 1, 0));
        const std::int64_t utc = k < source.utcMs.size() ? source.utcMs[k] : kNoGpsTime;
        const GSensorSample g = k < source.gSensorSeries.size() ? source.gSensorSeries[k] : GSensorSample{};
        QByteArray record = NativeRecordFor(source.gpsTrack[k], g, utc);
        // Leaves room for the two length bytes, so no payload is longer than kMaxPayload.
        record.truncate(kMaxPayload - 2);
        QByteArray payload(2, '\0');
        payload[0] = char(record.size() >> 8);
        payload[1] = char(record.size() & 0xFF);
        samples.push_back(payload + record);
    }
    return samples;
}

GpsTracks ClipSeconds(const GpsTracks& source, std::int64_t firstSecond, std::int64_t count)
{
    GpsTracks out;
    out.family = source.family;
    const auto size = std::int64_t(source.gpsTrack.size());
    // Clamping keeps the range inside the track. A negative count gives nothing, and firstSecond
    // -2 with count 5 gives elements 0 to 2.
    const std::int64_t begin = std::clamp<std::int64_t>(firstSecond, 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(firstSecond + std::max<std::int64_t>(count, 0), begin, size);
    for (std::int64_t k = begin; k < end; ++k) {
        const auto i = std::size_t(k);
        out.gpsTrack.push_back(source.gpsTrack[i]);
        out.gSensorSeries.push_back(i < source.gSensorSeries.size() ? source.gSensorSeries[i] : GSensorSample{});
        out.utcMs.push_back(i < source.utcMs.size() ? source.utcMs[i] : kNoGpsTime);
    }
    return out;
}
