// SigmaStar camera chips (Neoline and others): an 'ssmd' metadata track of 40-byte GPS records.
// No published description gives the 40-byte record's fields; they are read as the 32-byte
// record of the same tracks (see ReadSsmdGpsRecord), the 8 bytes after it left unread.

#include "gps/GpsReaders.h"
#include "gps/families/SsmdTrack.h"

void ReadSigmaStar(const GpsInput& input, GpsSecondTable& table) { ReadSsmdGpsTrack(input, table, 40); }
