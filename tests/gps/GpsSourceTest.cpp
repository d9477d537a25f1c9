// The readers of the camera families on bytes written by hand. Whole recordings of every family
// are read back end to end by the command-line tests.

#include "gps/GpsReaders.h"
#include "gps/Nmea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Counted in whole days from the Unix epoch, the unit `NmeaFix::day` is compared in.
constexpr std::int64_t kDay20260314 = 20526;  // 1773446400 s / 86400

TEST(Nmea, SentencesReadOrAreRejectedForTheirReason)
{
    // The fields after `result` matter only when it is Ok, so the rejected rows leave them at
    // their zero defaults.
    struct Case {
        const char* sentence;
        NmeaResult result;
        bool valid = false;
        double latitude = 0, longitude = 0, kmh = 0;
    };
    // The *58 and *59 rows differ only in the checksum. "*5" has one hex digit and reads as
    // Truncated. So does a well-summed sentence that stops after four fields. Status X and a
    // minute value of 60 are Malformed. A GSV, or a line without '$', is Other.
    const Case cases[] = {
        {"$GPRMC,235959.50,A,3330.0000,S,07030.0000,W,10.0,90.0,140326,,,A*58\r\n", NmeaResult::Ok, true, -33.5, -70.5,
         18.52},
        {"$GNGGA,120000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*57", NmeaResult::Ok, true, 48.1173,
         11.0 + 31.0 / 60, 0},
        {"$GPGGA,120000,,,,,0,00,99.9,,M,,M,,*72", NmeaResult::Ok, false, 0, 0, 0},
        {"$GPRMC,235959.50,A,3330.0000,S,07030.0000,W,10.0,90.0,140326,,,A*59", NmeaResult::BadChecksum},
        {"$GPRMC,235959.50,A,3330.0000,S,07030.0000,W,10.0,90.0,140326,,,A*5", NmeaResult::Truncated},
        {"$GPRMC,120000,A,4807.038,N*59", NmeaResult::Truncated},
        {"$GPRMC,120000,X,4807.038,N,01131.000,E,0,0,010120,,,A*6A", NmeaResult::Malformed},
        {"$GPRMC,120000,A,4860.000,N,01131.000,E,0,0,010120,,,A*79", NmeaResult::Malformed},
        {"$GPGSV,3,1,11*7B", NmeaResult::Other},
        {"A,083000,140326,2235.0897,N,11355.3174,E,37.6,0.01,-0.02,0.98;", NmeaResult::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        NmeaFix fix;
        // ASSERT, not EXPECT: a wrong result ends the whole test, so the fix of a sentence read
        // the wrong way is never inspected.
        ASSERT_EQ(ReadNmeaSentence(c.sentence, &fix), c.result);
        if (c.result != NmeaResult::Ok)
            continue;
        EXPECT_EQ(fix.valid, c.valid);
        EXPECT_NEAR(fix.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(fix.longitude, c.longitude, 1e-9);
        EXPECT_NEAR(fix.kmh, c.kmh, 1e-9);
    }
    // The time of day comes from 235959.50: 23 × 3600 + 59 × 60 + 59.5 = 86399.5. The day comes
    // from the RMC date field 140326.
    NmeaFix fix;
    ASSERT_EQ(ReadNmeaSentence(cases[0].sentence, &fix), NmeaResult::Ok);
    EXPECT_TRUE(fix.hasDate);
    EXPECT_EQ(fix.day, kDay20260314);
    EXPECT_DOUBLE_EQ(fix.secondOfDay, 86399.5);
}

// A 0x60-byte Novatek block: "free" box, "GPS ", then the fields from `base` on.
std::vector<std::uint8_t> NovatekBlock(std::size_t base, std::uint32_t month, const char letters[3], float lat,
                                       float lon, float knots)
{
    // Zero-filled, so every byte not written below is 0.
    std::vector<std::uint8_t> b(0x60);
    // Writes `v` least significant byte first at offset `at`.
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    // Copies the float's bit pattern through memcpy and stores it little-endian like any other
    // word.
    auto f32 = [&](std::size_t at, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        le32(at, bits);
    };
    // Only the last of the four box-size bytes is set: a big-endian size of 0x60, the whole block.
    b[3] = 0x60;
    std::memcpy(b.data() + 4, "freeGPS ", 8);
    // Six little-endian words from `base`. With month 3 the reader turns them into the second
    // checked below. The month word sits at base + 16, which is why the damaged copy in the next
    // test changes byte 0x40 (0x30 + 16).
    const std::uint32_t fields[6] = {8, 30, 0, 26, month, 14};
    for (int i = 0; i < 6; ++i)
        le32(base + 4 * i, fields[i]);
    // Three letters: the first is A or V, the other two are the hemispheres.
    std::memcpy(b.data() + base + 0x18, letters, 3);
    // Position in ddmm.mmmm form and speed in knots, each as a little-endian float.
    f32(base + 0x1C, lat);
    f32(base + 0x20, lon);
    f32(base + 0x24, knots);
    return b;
}

// Both layouts, base 0x30 and 0x10, must give the same fix. The worked numbers: 2235.0897 → 22 +
// 35.0897 / 60 = 22.5848283, and 11355.3174 → 113 + 55.3174 / 60 = 113.9219567. S and W negate
// these. 20 knots × 1.852 = 37.04 km/h. A V block is accepted but not valid. A month of 13 or an X
// hemisphere is refused.
TEST(Novatek, BlocksInEitherLayoutReadAndImplausibleOnesAreRefused)
{
    struct Case {
        std::size_t base;
        std::uint32_t month;
        const char* letters;
        bool accepted = false, valid = false;
        double latitude = 0, longitude = 0;
    };
    const Case cases[] = {
        {0x30, 3, "ANE", true, true, 22.5848283, 113.9219567},
        {0x10, 3, "ASW", true, true, -22.5848283, -113.9219567},
        {0x30, 3, "V\0\0", true, false, 0, 0},
        {0x30, 13, "ANE", false},
        {0x30, 3, "AXE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " month " << c.month << " " << c.letters);
        const auto block = NovatekBlock(c.base, c.month, c.letters, 2235.0897f, 11355.3174f, 20.0f);
        GpsReading r;
        std::int64_t second = 0;
        ASSERT_EQ(ReadNovatekBlock(block.data(), block.size(), &r, &second), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(second, 1773477000);  // 2026-03-14 08:30:00 UTC
        EXPECT_EQ(r.valid, c.valid);
        if (c.valid) {
            // float holds ddmm.mmmm to about 1e-4 minutes: 2e-6 degrees
            EXPECT_NEAR(r.latitude, c.latitude, 3e-6);
            EXPECT_NEAR(r.longitude, c.longitude, 3e-6);
            EXPECT_NEAR(r.kmh, 37.04, 1e-4);
        }
    }
    // The outputs are null, so a block of 0x5B bytes, short of 0x60, must be refused before
    // anything is written through them.
    EXPECT_FALSE(ReadNovatekBlock(NovatekBlock(0x30, 3, "ANE", 1, 1, 1).data(), 0x5B, nullptr, nullptr));
}

TEST(GpsReaders, DamagedItemsAreSkippedAndCountedAsTruncatedOrMalformed)
{
    const std::string good = "$GPRMC,235959.50,A,3330.0000,S,07030.0000,W,10.0,90.0,140326,,,A*58";
    const std::string badSum = "$GPRMC,235959.50,A,3330.0000,S,07030.0000,W,10.0,90.0,140326,,,A*59";
    const std::string cut = "$GPRMC,120000,A,4807.038,N*59";

    // A Novatek index of three blocks: one good, one with month 13, one past the end of the file.
    auto block = NovatekBlock(0x30, 3, "ANE", 2235.0897f, 11355.3174f, 20.0f);
    std::vector<std::uint8_t> novatek = block;
    // Byte 0x40 is the low byte of the month word at base 0x30; the block is then appended as a
    // second copy.
    block[0x40] = 13;
    novatek.insert(novatek.end(), block.begin(), block.end());
    // A 48-byte moov holding a 40-byte "gps " box. After a word and a count of 3 come three
    // big-endian offset and size pairs: 0 and 0x60, 0x60 and 0x60 (the month-13 copy), and
    // 0x100000 and 0x60. The last lies beyond the 0xF0 bytes of this file.
    const std::uint8_t moov[] = {0, 0, 0, 48,   'm', 'o', 'o', 'v',  0, 0,    0, 40, 'g', 'p', 's', ' ',
                                 0, 0, 1, 1,    0,   0,   0,   3,    0, 0,    0, 0,  0,   0,   0,   0x60,
                                 0, 0, 0, 0x60, 0,   0,   0,   0x60, 0, 0x10, 0, 0,  0,   0,   0,   0x60};
    novatek.insert(novatek.end(), std::begin(moov), std::end(moov));

    // A GPMF record that claims 200 repeats of 20 bytes in a 12-byte sample.
    const std::uint8_t gpmf[] = {'G', 'P', 'S', '5', 'l', 20, 0, 200, 1, 2, 3, 4};

    // A stream of one GPS9 fix: 22.5848 N 113.9219 E at 5 m/s, 2026-03-14 08:30:00 UTC (day 9569
    // since 2000, 30600 s).
    std::vector<std::uint8_t> gps9;
    // Big-endian, as GPMF stores its values.
    auto put32 = [&](std::int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            gps9.push_back(std::uint8_t(std::uint32_t(v) >> shift));
    };
    // An 8-byte GPMF header: key, type, size, then the 16-bit repeat count big-endian, whose high
    // byte is always 0 here.
    auto head = [&](const char* key, char type, int size, int repeat) {
        for (int i = 0; i < 4; ++i)
            gps9.push_back(std::uint8_t(key[i]));
        for (int v : {int(type), size, 0, repeat})
            gps9.push_back(std::uint8_t(v));
    };
    // The nest's payload is 84 bytes in 21 four-byte words. That is the SCAL header (8) plus nine
    // scales (36), and the GPS9 header (8) plus one 32-byte sample.
    head("STRM", 0, 4, (8 + 36 + 8 + 32) / 4);
    head("SCAL", 'l', 4, 9);
    // One divisor per GPS9 value. 225848000 / 1e7 = 22.5848, 5000 / 1000 = 5 m/s, and the last
    // word's 150 / 100 = 1.50.
    for (std::int32_t v : {10000000, 10000000, 1000, 1000, 1000, 1, 1000, 100, 1})
        put32(v);
    head("GPS9", '?', 32, 1);
    for (std::int32_t v : {225848000, 1139219000, 12000, 5000, 5000, 9569, 30600000})
        put32(v);
    put32((150 << 16) | 3);  // DOP 1.50, fix 3

    struct Case {
        const char* what;
        std::function<void(GpsSecondTable&)> read;
        std::size_t read_, truncated, malformed, seconds;
    };
    const Case cases[] = {
        {"NMEA log", [&](GpsSecondTable& t) { ReadNmeaLog(good + "\r\n" + badSum + "\r\n" + cut + "\r\n", t); }, 1, 1,
         1, 1},
        {"BlackVue",
         [&](GpsSecondTable& t) {
             ReadBlackVueData("[1000]" + good + "\n[x]" + good + "\n",
                              std::string("\0\0\0\x64\0\0\0\0\0\x80\0\0\0", 13), -1, t);
         },
         2, 1, 1, 1},
        {"Novatek",
         [&](GpsSecondTable& t) {
             const auto file = MakeMemorySource(novatek);
             GpsInput input;
             input.file = file.get();
             ReadNovatek(input, t);
         },
         1, 1, 1, 1},
        {"GPMF", [&](GpsSecondTable& t) { ReadGpmfSample(gpmf, sizeof gpmf, 0, 1, t); }, 0, 1, 0, 0},
        {"GPS9", [&](GpsSecondTable& t) { ReadGpmfSample(gps9.data(), gps9.size(), 0, 1, t); }, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so the counts never carry over from the previous reader.
        GpsSecondTable table;
        c.read(table);
        EXPECT_EQ(table.counts.read, c.read_);
        EXPECT_EQ(table.counts.truncated, c.truncated);
        EXPECT_EQ(table.counts.malformed, c.malformed);
        EXPECT_EQ(table.Seconds(), c.seconds);
        // EXPECT does not stop the loop, so the Seconds() guard keeps `Slots()[0]` from being read
        // on an empty table.
        if (std::string(c.what) == "GPS9" && table.Seconds() == 1) {
            const GpsReading& fix = table.Slots()[0].fix;
            EXPECT_TRUE(fix.valid);
            EXPECT_NEAR(fix.latitude, 22.5848, 1e-9);
            EXPECT_NEAR(fix.longitude, 113.9219, 1e-9);
            // 5 m/s × 3.6 = 18 km/h.
            EXPECT_NEAR(fix.kmh, 18.0, 1e-9);
            // Day 9569 after 946684800 (the start of 2000) gives 946684800 + 9569 × 86400 =
            // 1773446400. Adding 30600 s and scaling to milliseconds gives this value.
            EXPECT_EQ(fix.utcMs, 1773477000000);
        }
    }
}

}  // namespace
