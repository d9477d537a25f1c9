/*
 * At grows the slot vector on demand; AddFix and AddAcceleration each keep one reading a slot.
 */
#include "GpsReaders.h"

#include <cmath>

namespace {

// Fix with speed 2, fix without 1, no fix 0; AddFix replaces only on a higher rank, so equals keep
// the first.
int Rank(const GpsReading& r) { return r.valid ? (r.hasSpeed ? 2 : 1) : 0; }

}  // namespace

GpsSecondTable::Slot* GpsSecondTable::At(std::int64_t second)
{
    if (second < 0 || second >= kMaxGpsSeconds)
        return nullptr;
    // Second 100 on an empty table makes 101 slots, 0 to 99 left empty.
    if (std::size_t(second) >= slots_.size())
        slots_.resize(std::size_t(second) + 1);
    return &slots_[std::size_t(second)];
}

void GpsSecondTable::AddFix(std::int64_t second, const GpsReading& reading)
{
    Slot* slot = At(second);
    if (!slot)
        return;
    if (!slot->hasFix || Rank(reading) > Rank(slot->fix)) {
        slot->hasFix = true;
        slot->fix = reading;
    }
}

void GpsSecondTable::AddAcceleration(std::int64_t second, double x, double y, double z)
{
    Slot* slot = At(second);
    if (!slot || slot->hasAcceleration || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    slot->hasAcceleration = true;
    slot->x = x;
    slot->y = y;
    slot->z = z;
}
