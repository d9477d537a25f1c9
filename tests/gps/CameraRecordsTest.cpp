// The second round of camera families on bytes that cameras wrote, as published in ExifTool's
// QuickTimeStream notes (hex dumps of an Azdome GS63H, an EEEkit, a Vantrue N4, a 70mai A810 and a
// Nextbase 512G block, a Thinkware text sample), and on records damaged in the middle. Expected
// values are worked out by hand from the dumps: 4046.4350 N is 40 + 46.4350 / 60 degrees, and so on.

#include "engine/BoxReaderGps.h"
#include "gps/GpsReaders.h"
#include "tests/support/MovieWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const std::string& hex)
{
    Bytes b;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        b.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

Bytes Xor(Bytes b)
{
    for (auto& c : b)
        c ^= 0xAA;
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts, std::size_t size = 0)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    if (b.size() < size)
        b.resize(size);
    return b;
}

// A file of the given boxes read by a family's reader.
std::function<void(GpsSecondTable&)> File(void (*reader)(const GpsInput&, GpsSecondTable&), Bytes bytes)
{
    return [reader, bytes](GpsSecondTable& table) {
        const auto file = MakeMemorySource(bytes);
        GpsInput input;
        input.file = file.get();
        reader(input, table);
    };
}

// A movie whose fourth track is a subtitle track ('sbtl', 'tx3g') of the given samples, read by a
// family's reader.
std::function<void(GpsSecondTable&)> Subtitles(void (*reader)(const GpsInput&, GpsSecondTable&),
                                               std::vector<Bytes> samples)
{
    moviewriter::MovieSpec spec = moviewriter::DashCamMovie({moviewriter::TextPayload("V,1,2,,,,,,0,0,1;")});
    spec.tracks.push_back(moviewriter::TrackSpec{});
    spec.tracks.back().handler = "sbtl";
    spec.tracks.back().format = "tx3g";
    spec.tracks.back().samples = std::move(samples);
    const Bytes bytes = moviewriter::WriteMovie(spec).bytes;
    return [reader, bytes](GpsSecondTable& table) {
        const auto file = MakeMemorySource(bytes);
        std::unique_ptr<BoxReader> movie;
        ASSERT_TRUE(BoxReader::Open(file, &movie).ok());
        GpsInput input;
        input.file = file.get();
        input.movie = movie.get();
        input.formats = TrackSampleFormats(*file);
        reader(input, table);
    };
}

const std::string kAzdomeHead = "00008000 66726565 47505320 05010000 0103";
// Decrypted text of the Azdome block from byte 18 (rows 0x50-0x9f are not in the dump: zeros).
const std::string kAzdomeText =
    "00 00 58 4b 5a 44 fe fe 32 30 31 38 30 39 32 34 32 32 34 39 32 38 0c 35 35 36 37 47 50 20 20 20"
    "00 00 00 00 00 03 4e 34 30 34 36 34 33 35 30 57 30 30 37 30 34 30 33 30 38 30 30 30 30 30 30 30"
    "37 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
const std::string kAzdomeAccel =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 2b 30 39 33 2d 30 30 33 2d 30 30 35 00 00 00 00 00 00 00";
const std::string kEeekit = "00000400 66726565 47505320 f0030000 0103aaaa f2e1f0ee 5454989a 989a9a9f"
                            "9b939b9c 9899999f a69a9a98 9a9a9f9b 939b9c98 99999ca9 e4999d9e 9f989e9b"
                            "9cfd9b98 98989f9f 9a9a9381 9a9b9d9f";
const std::string kEeekitMore = "3031 312b 3031 342b 3030 322b 3032 362b 3031";  // decrypted 0x3e-0x4f
const std::string kVantrue = "00004000 66726565 47505320 f0030000 0d000000 16000000 1e000000 41000000"
                             "2cb7b41a 5a71b240 4e000000 00000000 fbae08fe 77f68940 45000000 00000000"
                             "be9f1a2f dd843640 5c8fc2f5 28fc6840 16000000 0c000000 0e000000 f2fbffff"
                             "42000000 02000000 20244e47 524d432c 31333232 33302e30 30302c41 2c343732"
                             "312e3335 3139372c 4e2c3030 3833302e 38303835 392c452c 32322e35 31392c31"
                             "39392e38 382c3134 31323232 2c2c2c41 2a37350d 0a000000 00000000 00000000";
const std::string k70mai = "00004000 66726565 47505320 ed010000 0300ed01 0000000f 00007008 00004166"
                           "137d1e3c 11dc035d 01000001 00000023 00000056 56000000 00000000 00000000";
const std::string kNextbase = "00008000 66726565 47505320 78010000 782e7878 00000000 00000000 00000000"
                              "30303030 30000000 00000000 00000000 24530279 d48507e2 0a08062a 01d10220"
                              "1498ffff 21679710 00000000 00000000 245302a2 d44207e2 0a08062a 01d20220"
                              "1498e3ff 21673b10 00000000 00000000";

const char* const kThinkware =
    "gsensori,4,512,-67,-12,100;GNRMC,161313.00,A,4529.87489,N,07337.01215,W,6.225,35.34,310819,,,A*52\r\n;"
    "CAR,0,0,0,0.0,0,0,0,0,0,0,0,0";
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

struct Expect {
    const char* what;
    std::function<void(GpsSecondTable&)> read;
    std::size_t seconds, read_, truncated, malformed;
    int fixSecond;  // the last second with a fix, whose fix is checked; -1: none has one
    double latitude, longitude, kmh;
    std::int64_t utcMs;
    double g[3];  // of second 0, when it has acceleration
    bool hasG;
};

}  // namespace

TEST(CameraRecords, PublishedCameraBytesReadAsTheirDumpsSayAndDamagedRecordsKeepTheRestInPlace)
{
    const Bytes azdome = Cat({Hex(kAzdomeHead), Xor(Cat({Hex(kAzdomeText)}, 0xa0)), Xor(Hex(kAzdomeAccel))}, 0x8000);
    Bytes azdomeNoPlace = azdome;
    azdomeNoPlace[18 + 38] = 'X' ^ 0xAA;
    const Bytes vantrue = Cat({Hex(kVantrue)}, 0x4000);
    Bytes vantrueBadSum = vantrue;
    vantrueBadSum[0xb1] = '6';
    Bytes nextbaseFirstBad = Cat({Hex(kNextbase)}, 0x8000);
    nextbaseFirstBad[0x38] = 13;  // month of the first record
    // Three 70mai 'GPS ' records: 2235.089 N 11355.317 E at 37.6 km/h, one with the letter 'X', one
    // without a fix.
    const Bytes record = Hex("01000000 01000000 00000000 e0920000 4e d11a2200 45 b544ad00 00000000 00000000 0000");
    Bytes gpsBox = Hex("00000098 47505320");
    for (int i = 0; i < 3; ++i)
        gpsBox.insert(gpsBox.end(), record.begin(), record.end());
    gpsBox[8 + 36 + 16] = 'X';
    std::fill(gpsBox.begin() + 8 + 72 + 16, gpsBox.begin() + 8 + 108, 0);
    gpsBox.resize(0x98);
    // The Nextbase records as subtitle samples of one and two seconds: the first record of the
    // second sample is damaged.
    const Bytes records = Hex(kNextbase.substr(kNextbase.find("24530279")));
    Bytes damaged = records;
    damaged[8] = 13;
    auto payload = [](const Bytes& b) {
        return moviewriter::TextPayload(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    };
    // camm: acceleration 9.80665 m/s^2 on z, then a type 6 record cut short; an unknown type.
    const Bytes camm = Hex("0000 0300 00000000 00000000 0ae81c41 0000 0600 0000000000");
    const Bytes cammUnknown = Hex("0000 0900 00000000");

    // clang-format off
    // The columns: seconds, read, truncated, malformed, last second with a fix, its latitude, longitude,
    // km/h and UTC ms, the acceleration of second 0 and whether it has one.
    const Expect cases[] = {
        {"Azdome GS63H", File(ReadXorText, azdome), 1, 1, 0, 0, 0, 40.7739167, -7.0671800, 7, 1537829368000, {0.93, -0.03, -0.05}, true},
        {"Azdome, position damaged", File(ReadXorText, azdomeNoPlace), 1, 0, 0, 1, -1, 0, 0, 0, 0, {0.93, -0.03, -0.05}, true},
        {"EEEkit", File(ReadXorText, Cat({Hex(kEeekit), Xor(Hex(kEeekitMore))}, 0x400)), 1, 1, 0, 0, 0, 37.7540267, -122.4250150, 11, 1589905415000, {0.14, 0.02, 0.26}, true},
        {"Vantrue N4", File(ReadVantrueNmea, vantrue), 1, 1, 0, 0, 0, 47.3558662, 8.5134765, 41.705188, 1671024150000, {-1.038, 0.066, 0.002}, true},
        {"Vantrue N4, checksum", File(ReadVantrueNmea, vantrueBadSum), 1, 0, 0, 1, -1, 0, 0, 0, 0, {-1.038, 0.066, 0.002}, true},
        {"70mai A810", File(Read70mai, Cat({Hex(k70mai)}, 0x4000)), 1, 1, 0, 0, 0, 51.2522410, 6.7923300, 1, kNoTime, {}, false},
        {"70mai GPS box", File(Read70mai, gpsBox), 3, 2, 0, 1, 0, 22.5848167, 113.9219500, 37.6, kNoTime, {}, false},
        {"Nextbase 512G", File(ReadNextbase, Cat({Hex(kNextbase)}, 0x8000)), 1, 2, 0, 0, 0, 53.8220799, -1.4588009, 22.788, 1538980966500, {}, false},
        {"Nextbase, first record damaged", File(ReadNextbase, nextbaseFirstBad), 1, 1, 0, 1, 0, 53.8220771, -1.4588101, 24.264, 1538980966600, {}, false},
        {"Nextbase, subtitle samples", Subtitles(ReadNextbase, {payload(records), payload(damaged)}), 2, 3, 0, 1, 1, 53.8220771, -1.4588101, 24.264, 1538980966600, {}, false},
        {"Thinkware", [](GpsSecondTable& t) { ReadThinkwareText(kThinkware, 0, t); }, 1, 2, 0, 0, 0, 45.4979148, -73.6168692, 11.5287, 1567267993000, {1.0, -0.130859375, -0.0234375}, true},
        {"camm, GPS record cut short", [&](GpsSecondTable& t) { ReadCammSample(camm.data(), camm.size(), 0, t); }, 1, 1, 1, 0, -1, 0, 0, 0, 0, {0, 0, 1.0}, true},
        {"camm, unknown type", [&](GpsSecondTable& t) { ReadCammSample(cammUnknown.data(), cammUnknown.size(), 0, t); }, 0, 0, 0, 1, -1, 0, 0, 0, 0, {}, false},
    };
    // clang-format on
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        GpsSecondTable table;
        c.read(table);
        EXPECT_EQ(table.Seconds(), c.seconds);
        EXPECT_EQ(table.counts.read, c.read_);
        EXPECT_EQ(table.counts.truncated, c.truncated);
        EXPECT_EQ(table.counts.malformed, c.malformed);
        if (table.Empty())
            continue;
        const auto& slots = table.Slots();
        int last = -1;
        for (std::size_t s = 0; s < slots.size(); ++s)
            last = slots[s].hasFix && slots[s].fix.valid ? int(s) : last;
        EXPECT_EQ(last, c.fixSecond);
        if (c.fixSecond >= 0) {
            const GpsReading& fix = slots[std::size_t(c.fixSecond)].fix;
            EXPECT_NEAR(fix.latitude, c.latitude, 1e-7);
            EXPECT_NEAR(fix.longitude, c.longitude, 1e-7);
            EXPECT_NEAR(fix.kmh, c.kmh, 1e-3);
            EXPECT_EQ(fix.utcMs, c.utcMs);
        }
        ASSERT_EQ(slots[0].hasAcceleration, c.hasG);
        if (c.hasG) {
            EXPECT_NEAR(slots[0].x, c.g[0], 1e-6);
            EXPECT_NEAR(slots[0].y, c.g[1], 1e-6);
            EXPECT_NEAR(slots[0].z, c.g[2], 1e-6);
        }
    }
}
