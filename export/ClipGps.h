#pragma once
// The GPS a clip carries: the recording's elements for the clip's seconds, written back as the
// player's own records (the third track, one sample a second) so the player reads the clip's
// track exactly as it reads the recording's from that second on.

#include "gps/GpsSource.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

/// The record text that reads back as this element: an 'A' record for an element with a
/// position, a 'V' record (G-sensor values only) for one without. The time of day and date go
/// into fields 1 and 2 where the element has a GPS time; the reader does not look at them.
QByteArray NativeRecordFor(const GpsSample& gps, const GSensorSample& g, std::int64_t utcMs);

/// The text track's sample payloads (16-bit big-endian length, then the record) for a clip whose
/// second 0 is the recording's second firstSecond and which lasts `seconds` (rounded up). The
/// reader takes element c from the sample that spans clip second c + 1, so sample j carries
/// element firstSecond + j - 1 and sample 0 the element before the clip (or its first). Empty
/// when the track has no element from firstSecond on.
std::vector<QByteArray> ClipTextSamples(const GpsTracks& source, std::int64_t firstSecond, std::int64_t seconds);

/// The source's elements for the clip's seconds (what the clip's GPX file holds): elements
/// firstSecond to firstSecond + count - 1, as far as the track goes.
GpsTracks ClipSeconds(const GpsTracks& source, std::int64_t firstSecond, std::int64_t count);
