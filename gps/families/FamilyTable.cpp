// The families in the order they are tried. A family's reader takes only data that carries its own
// marker, so the order decides only for a file that holds two families' data.

#include "gps/GpsReaders.h"

#include <array>

namespace {

// The rows are name, description and reader, in trial order; the array's size (20 rows) is deduced
// from the list. The "native" row has a null reader, so a caller walking the rows has no function
// to call for it.
const std::array kFamilies = {
    GpsFamilyRow{"native", "records \"A,…;\"/\"V,…;\" in the third track, a text track", nullptr},
    GpsFamilyRow{"nmea-track", "NMEA sentences with '$' in a text or subtitle track", ReadNmeaTrack},
    GpsFamilyRow{"novatek", "'free' boxes starting \"GPS \" with the RMC fields as 32-bit numbers", ReadNovatek},
    GpsFamilyRow{"blackvue", "a top-level 'free' box with 'gps ' and '3gf ', or .gps and .3gf files", ReadBlackVue},
    GpsFamilyRow{"gpmf", "a 'meta' track of 'gpmd' samples", ReadGpmfTrack},
    // Second round, the strictest markers first.
    GpsFamilyRow{"xor-text", "'free' GPS blocks whose bytes XOR 0xAA start \"\\0\\0XKZD\"", ReadXorText},
    GpsFamilyRow{"camm", "a track of sample format 'camm' with GPS records (types 5, 6)", ReadCammTrack},
    GpsFamilyRow{"garmin", "'PNDM' records in a text track, or Garmin's GPS 'uuid' box in the movie box", ReadGarmin},
    GpsFamilyRow{"vueroid", "a 'tvxt'/'mp4s' track of 72-byte records", ReadVueroidTrack},
    GpsFamilyRow{"nextbase", "32-byte records behind \"$S\" in 'free' GPS blocks or a subtitle track", ReadNextbase},
    GpsFamilyRow{"thinkware", "NMEA sentences without '$' in a text or subtitle track", ReadThinkwareTrack},
    GpsFamilyRow{"vantrue-nmea", "NMEA sentences with '$' inside 'free' GPS blocks", ReadVantrueNmea},
    GpsFamilyRow{"70mai", "a top-level 'GPS ' box, or 'free' GPS blocks with \"VV\" at 51", Read70mai},
    GpsFamilyRow{"novatek-ts", "Novatek GPS structs in PES packets of a PID no program map table lists", ReadNovatekTs},
    GpsFamilyRow{"ligogps", "a \"LIGOGPSINFO\" block in an 'ssmd' track, a PES packet or a 'skip' box", ReadLigoGps},
    GpsFamilyRow{"sigmastar", "40-byte GPS records in an 'ssmd' track", ReadSigmaStar},
    GpsFamilyRow{"rove", "32-byte GPS records in an 'ssmd' track", ReadRove},
    GpsFamilyRow{"gps0", "a top-level 'gps0' box of binary or XOR-0xAA text records", ReadGps0},
    GpsFamilyRow{"kenwood", "a top-level 'udta' box starting \"VIDEOUUU\", or a \"GPSDATA--\" trailer", ReadKenwood},
    GpsFamilyRow{"nmea-log", "an .nmea or .NMEA file beside the movie", ReadNmeaLogFile},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program and keeps the rows in
// the order listed above.
std::span<const GpsFamilyRow> GpsFamilies() { return kFamilies; }
