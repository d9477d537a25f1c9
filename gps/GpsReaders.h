#pragma once
// The readers of the camera families, one per family (gps/families/), the table of families in
// the order they are tried, and the per-second table the readers fill: at most one fix and one
// acceleration reading a second. Kept apart from GpsSource.h so that tests and the fuzzer can hand
// them bytes directly. No Qt here.
//
// Where each reading goes: element k belongs to playback second k. A reading of a track sample
// goes to the second of its media time; blocks without a media time (listed in an index, found by
// scanning, kept in a trailer or a file beside the movie) go one a second in the order of the file,
// from the movie's start. The GPS clock only gives the reading's UTC time: blocks before the first
// fix, or a clock that repeats or jumps, leave every other block where the order puts it.

#include "engine/BoxReader.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A track is read for at most two days of seconds: a real recording is minutes long, and a
/// damaged time cannot make a table larger than this.
constexpr std::int64_t kMaxGpsSeconds = 48 * 3600;

/// One fix or no-fix reading.
struct GpsReading {
    bool valid = false;     ///< a fix
    bool hasSpeed = false;  ///< the reading carries a speed (a GGA sentence does not)
    double latitude = 0;    ///< signed decimal degrees
    double longitude = 0;
    double kmh = 0;
    std::int64_t utcMs = std::numeric_limits<std::int64_t>::min();
};

/// What a reader met: the items (sentences, blocks, records) it took, and those it skipped
/// because they end early (truncated) or are whole but not what their layout demands
/// (malformed: a wrong checksum, an impossible field).
struct GpsReadCounts {
    std::size_t read = 0;
    std::size_t truncated = 0;
    std::size_t malformed = 0;
};

/// The readings of a recording by second, and what the reader met on the way.
class GpsSecondTable {
public:
    GpsReadCounts counts;

    /// Keeps the best reading of the second: a fix with a speed before a fix without one before
    /// no fix; the first of equals. Seconds outside [0, kMaxGpsSeconds) are dropped.
    void AddFix(std::int64_t second, const GpsReading& reading);
    /// Keeps the first acceleration (in g) of the second.
    void AddAcceleration(std::int64_t second, double x, double y, double z);

    bool Empty() const { return slots_.empty(); }
    std::size_t Seconds() const { return slots_.size(); }

    struct Slot {
        bool hasFix = false;
        GpsReading fix;
        bool hasAcceleration = false;
        double x = 0, y = 0, z = 0;
    };
    const std::vector<Slot>& Slots() const { return slots_; }

private:
    Slot* At(std::int64_t second);
    std::vector<Slot> slots_;
};

/// What a family reader may look at: the recording's bytes, its movie structure where it is a
/// movie, and the files beside it.
struct GpsInput {
    const ByteSource* file = nullptr;    ///< the recording's bytes; null when it cannot be read
    const BoxReader* movie = nullptr;    ///< its movie structure; null for a transport stream or a damaged movie
    std::vector<std::uint32_t> formats;  ///< the sample format of each track of movie, in order
    /// The bytes of a file beside the recording with this extension (".gps"): the recording's name
    /// with the extension, or that name less a trailing channel letter. False when there is none.
    std::function<bool(std::string_view extension, std::vector<std::uint8_t>* bytes)> sideFile;
};

using GpsFamilyReader = void (*)(const GpsInput& input, GpsSecondTable& table);

/// One family of the table.
struct GpsFamilyRow {
    const char* name;        ///< its name in "source=": "novatek"
    const char* recognised;  ///< how its data is recognised, in a few words
    /// Its reader: fills the table only from data that carries the family's own marker. Null for
    /// the native records, which are read before the table (through the engine in the window).
    GpsFamilyReader read;
};

/// Every family in the order they are tried; the first that fills the table gives the track.
/// The native records are row 0.
std::span<const GpsFamilyRow> GpsFamilies();

// ---- The families' readers --------------------------------------------------------------------

/// NMEA sentences in a text or subtitle track ('text', 'tx3g', 'sbtl'): element k from the sample
/// that covers second k.
void ReadNmeaTrack(const GpsInput& input, GpsSecondTable& table);
/// GPS blocks of the Novatek layout, through the movie box's 'gps ' index, or where it is missing
/// or gives nothing, by looking for them in the first 64 MiB of the file.
void ReadNovatek(const GpsInput& input, GpsSecondTable& table);
/// BlackVue's boxes in a top-level 'free' box of the file, or its .gps and .3gf files beside it.
void ReadBlackVue(const GpsInput& input, GpsSecondTable& table);
/// The GoPro metadata track (handler 'meta', format 'gpmd').
void ReadGpmfTrack(const GpsInput& input, GpsSecondTable& table);
/// XOR-0xAA text in 'free' GPS blocks (Azdome, Roadgid): date, position, speed and acceleration
/// as digits.
void ReadXorText(const GpsInput& input, GpsSecondTable& table);
/// The camera-motion track (format 'camm'): GPS records of types 5 and 6, acceleration of type 3.
void ReadCammTrack(const GpsInput& input, GpsSecondTable& table);
/// Garmin: 'PNDM' records in a text or subtitle track, or the GPS 'uuid' box in the movie box.
void ReadGarmin(const GpsInput& input, GpsSecondTable& table);
/// Vueroid: the track of 72-byte records (format 'tvxt' or 'mp4s'), several a second.
void ReadVueroidTrack(const GpsInput& input, GpsSecondTable& table);
/// Nextbase: 32-byte big-endian records behind "$S", in 'free' GPS blocks or subtitle samples.
void ReadNextbase(const GpsInput& input, GpsSecondTable& table);
/// Thinkware: NMEA sentences without '$' and "gsensori" acceleration in a text or subtitle track.
void ReadThinkwareTrack(const GpsInput& input, GpsSecondTable& table);
/// NMEA sentences inside 'free' GPS blocks (Vantrue), with the binary header's acceleration.
void ReadVantrueNmea(const GpsInput& input, GpsSecondTable& table);
/// 70mai: the top-level 'GPS ' box of 36-byte records, or 'free' GPS blocks with 32-bit coordinates.
void Read70mai(const GpsInput& input, GpsSecondTable& table);
/// Novatek's GPS struct as the payload of PES packets on a PID the program map table of a
/// transport stream does not list. In a transport stream a packet's presentation time gives its
/// second (counted from the stream's first time stamp); a packet without one takes the next
/// second in file order.
void ReadNovatekTs(const GpsInput& input, GpsSecondTable& table);
/// LigoGPS records: in an 'ssmd' track, in PES packets of a transport stream, or in a 'skip' box
/// at the top or end of the file.
void ReadLigoGps(const GpsInput& input, GpsSecondTable& table);
/// The 40-byte GPS records of an 'ssmd' track (SigmaStar camera chips).
void ReadSigmaStar(const GpsInput& input, GpsSecondTable& table);
/// Rove's 32-byte GPS records of an 'ssmd' track, with its acceleration samples.
void ReadRove(const GpsInput& input, GpsSecondTable& table);
/// The 'gps0' box at the top of the file (binary records, or XOR-0xAA text), with 'gsen'.
void ReadGps0(const GpsInput& input, GpsSecondTable& table);
/// Kenwood's records in a 'udta' box at the top of the file, or in its trailer.
void ReadKenwood(const GpsInput& input, GpsSecondTable& table);
/// An NMEA log beside the movie (.nmea or .NMEA).
void ReadNmeaLogFile(const GpsInput& input, GpsSecondTable& table);

// ---- Pieces of the readers, for tests and the fuzzer ------------------------------------------

/// The NMEA sentences of one text (lines ending in LF or CR LF), all taken as readings of one
/// second. Returns the number of sentences read.
int ReadNmeaText(std::string_view text, std::int64_t second, GpsSecondTable& table);

/// An NMEA log: one element for each second's sentences (RMC, GGA), in the order of the log.
void ReadNmeaLog(std::string_view text, GpsSecondTable& table);

/// One Novatek GPS block from the start of its 'free' box: false when neither field layout is
/// plausible. utcSecond gets the block's UTC time in seconds since 1970.
bool ReadNovatekBlock(const std::uint8_t* box, std::size_t size, GpsReading* reading, std::int64_t* utcSecond);

/// BlackVue's GPS lines ("[ms]$GPRMC,...") and acceleration records. startMs: the 'sttm' value,
/// or a negative number when there is none (the first line's time is the start then).
void ReadBlackVueData(std::string_view gpsLines, std::string_view accelRecords, std::int64_t startMs,
                      GpsSecondTable& table);

/// Thinkware's text of one sample ("gsensori,4,512,-67,-12,100;GNRMC,...*52"), taken as readings of
/// one second. Returns the number of sentences read.
int ReadThinkwareText(std::string_view text, std::int64_t second, GpsSecondTable& table);

/// The camm records of one sample that starts in the given second.
void ReadCammSample(const std::uint8_t* data, std::size_t size, std::int64_t second, GpsSecondTable& table);

/// The key-length-value records of one metadata sample that spans [startSecond, startSecond +
/// seconds) of media time.
void ReadGpmfSample(const std::uint8_t* data, std::size_t size, double startSecond, double seconds,
                    GpsSecondTable& table);

/// One Novatek GPS struct from a transport stream's PES payload (behind a camera's 164-byte
/// header or not), with its acceleration in g where it has one. False when it is not plausible.
bool ReadNovatekTsRecord(const std::uint8_t* data, std::size_t size, GpsReading* reading, bool* hasAccel, double* x,
                         double* y, double* z);

/// The text of a LigoGPS record's bytes after "####" and the length (the counter's 4 bytes
/// first); empty when the bytes are not of the encoding.
std::string DecodeLigoGpsText(const std::uint8_t* data, std::size_t size);
/// One 0x84-byte LigoGPS record; false when it is damaged, enciphered or blank.
bool ReadLigoGpsRecord(const std::uint8_t* record, std::size_t size, bool fuzzed, GpsReading* reading);

/// One 311-byte XOR-0xAA text record of a 'gps0' box, acceleration in g.
bool ReadGps0TextRecord(const std::uint8_t* record, std::size_t size, GpsReading* reading, bool* hasAccel, double* x,
                        double* y, double* z);

/// One record of Kenwood's 'udta' box (the bytes between two 0xFE 0xFE marks); acceleration in g,
/// all zero when it has none.
bool ReadKenwoodRecord(std::string_view record, GpsReading* reading, double* x, double* y, double* z);
/// One 121-byte "GPSDATA--" record of Kenwood's trailer.
bool ReadKenwoodTrailerRecord(std::string_view record, GpsReading* reading, bool* hasAccel, double* x, double* y,
                              double* z);
