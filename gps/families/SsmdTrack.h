#pragma once
// The samples of the tracks whose sample description is 'ssmd', the metadata tracks of SigmaStar
// camera chips: several camera families keep their GPS in them, each in a record of its own.

#include "gps/GpsReaders.h"

#include <cstdint>
#include <functional>

/// Calls visit with each sample of every 'ssmd' track of the movie, in media time order: its bytes
/// and the span of media time it covers, in seconds. A sample larger than 64 KiB is skipped as
/// malformed, one that cannot be read as truncated (ForEachTrackSample).
void ForEachSsmdSample(
    const GpsInput& input, GpsReadCounts& counts,
    const std::function<void(const std::uint8_t* data, std::size_t size, double start, double seconds)>& visit);

/// One GPS record of an 'ssmd' track: latitude and longitude as ddmm.mmmm in 64-bit floats
/// (little-endian), 4 bytes not read, the speed in knots (16-bit), the UTC date and time as six
/// bytes (year less 2000, month, day, hour, minute, second), 4 status bytes; a record of more
/// bytes has the same fields first. A latitude of 4294967295 (all ones, as a 32-bit number)
/// marks a second without a fix. False when the record is not plausible.
bool ReadSsmdGpsRecord(const std::uint8_t* record, std::size_t size, GpsReading* reading);

/// The 'ssmd' tracks of a family whose GPS records have `recordSize` bytes: each record at the
/// second of its media time, and the acceleration samples of the same tracks (three 32-bit
/// floats, in g) where the tracks hold records of that size.
void ReadSsmdGpsTrack(const GpsInput& input, GpsSecondTable& table, std::size_t recordSize);
