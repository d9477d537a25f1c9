// Rove: an 'ssmd' metadata track of 32-byte GPS records (RoveGPS) and 12-byte acceleration
// samples.

#include "gps/GpsReaders.h"
#include "gps/families/SsmdTrack.h"

void ReadRove(const GpsInput& input, GpsSecondTable& table) { ReadSsmdGpsTrack(input, table, 32); }
