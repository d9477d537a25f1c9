// Single records of the camera families, where whole recordings written by the sample tool cannot
// reach: bytes that real cameras wrote (hex dumps published with ExifTool's QuickTime stream
// source), damaged records in the middle, and the edges of each family's marker. Expected values
// are worked out by hand from the bytes.

#include "gps/GpsReaders.h"
#include "gps/Nmea.h"
#include "gps/families/SsmdTrack.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

Bytes Hex(const char* text)
{
    Bytes out;
    for (const char* p = text; p[0] && p[1]; p += (p[2] == ' ' ? 3 : 2))
        out.push_back(std::uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

struct Expected {
    bool accepted = false, valid = false;
    double latitude = 0, longitude = 0, kmh = 0;
    std::int64_t utcSecond = 0;  // kNoTime: none
};

void ExpectReading(bool accepted, const GpsReading& r, const Expected& e)
{
    ASSERT_EQ(accepted, e.accepted);
    if (!accepted)
        return;
    EXPECT_EQ(r.valid, e.valid);
    EXPECT_NEAR(r.latitude, e.latitude, 1e-6);
    EXPECT_NEAR(r.longitude, e.longitude, 1e-6);
    EXPECT_NEAR(r.kmh, e.kmh, 1e-3);
    EXPECT_EQ(r.utcMs, e.utcSecond == kNoTime ? kNoTime : e.utcSecond * 1000);
}

TEST(NovatekTs, StructsOfRealCamerasReadAndImplausibleOnesAreRefused)
{
    // A Viofo A119 V3 (2021-03-11 08:07:24 UTC, 5534.2505 N 03815.9485 E, 18.89 knots, no
    // acceleration), and a Blueskysea B4K behind its 164-byte header (2021-01-09 21:16:27 UTC,
    // 3449.6567 N 08236.6484 W, 28.55 knots, the 1-to-6 filler for acceleration).
    const Bytes viofo = Hex("08000000 07000000 18000000 15000000 03000000 0b000000 414e4500 01f2ac45"
                            "2d7f6e45 b81e9741 d7234643 00000000 00000000 00000000");
    Bytes blueskysea(0xA4, 0);
    const Bytes tail = Hex("15000000 10000000 1b000000 15000000 01000000 09000000 414e5700 829a5745"
                           "98b20046 6666e441 d7e31443 01000200 03000400 05000600");
    blueskysea.insert(blueskysea.end(), tail.begin(), tail.end());
    auto with = [](Bytes b, std::size_t at, std::uint8_t value) {
        b[at] = value;
        return b;
    };
    Bytes wholeYear = viofo;  // a year written whole comes with the camera's local time
    wholeYear[12] = 0xE5;
    wholeYear[13] = 0x07;
    struct Case {
        const char* what;
        Bytes bytes;
        Expected e;
        bool accel = false;
    };
    const Case cases[] = {
        {"Viofo", viofo, {true, true, 55.5708415, 38.2658081, 34.9842789, 1615450044}},
        {"Blueskysea", blueskysea, {true, true, 34.8276123, -82.6108073, 52.8745986, 1610226987}},
        {"no fix", with(with(with(viofo, 24, 'V'), 25, 0), 26, 0), {true, false, 0, 0, 0, 1615450044}},
        {"acceleration", with(viofo, 44 + 1, 1), {true, true, 55.5708415, 38.2658081, 34.9842789, 1615450044}, true},
        {"year 2021", wholeYear, {true, true, 55.5708415, 38.2658081, 34.9842789, kNoTime}},
        {"month 13", with(viofo, 16, 13), {false}},
        {"status X", with(viofo, 24, 'X'), {false}},
        {"cut before the speed", Bytes(viofo.begin(), viofo.begin() + 40), {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpsReading r;
        bool hasAccel = false;
        double x = 0, y = 0, z = 0;
        ExpectReading(ReadNovatekTsRecord(c.bytes.data(), c.bytes.size(), &r, &hasAccel, &x, &y, &z), r, c.e);
        EXPECT_EQ(hasAccel, c.accel);
        EXPECT_DOUBLE_EQ(x, c.accel ? 1.0 : 0.0);  // 256 in 1/256 g
    }
}

TEST(LigoGps, RecordsDecodeAndEncipheredOnesAreLeftOut)
{
    // The start of real records: an iiway S1 and an ABASK A8 give the date 2022/02/03 and
    // 2023/06/19 behind a zero counter.
    EXPECT_EQ(DecodeLigoGpsText(Hex("c0202020 20f01210 1222e10e 10122f90 101302").data(), 19),
              std::string("\0\0\0\0"
                          "2022/02/03 2",
                          16));
    EXPECT_EQ(DecodeLigoGpsText(Hex("c0202020 20f01210 1223e50e 10122f99 101102").data(), 19),
              std::string("\0\0\0\0"
                          "2023/06/19 2",
                          16));
    EXPECT_EQ(DecodeLigoGpsText(Hex("c0202020").data(), 4), "");  // cut inside a group

    // Records written here: four bytes at a time behind a steering byte 0xC0 that holds the bits
    // their encoded bytes leave clear, the last ones one at a time behind a byte of their bits 0,
    // 1 and 4.
    auto record = [](const std::string& text) {
        Bytes r = {'#', '#', '#', '#', 0, 0, 0, 0};
        const std::string plain = std::string(4, '\0') + text;
        std::size_t i = 0;
        for (; i + 4 <= plain.size(); i += 4) {
            const int a = plain[i] ^ 0x20, b = plain[i + 1] ^ 0x20, c = plain[i + 2] ^ 0x20, d = plain[i + 3];
            r.push_back(std::uint8_t(0xC0 | (a & 0x01) | (b & 0x02) | (c & 0x0C) | (d & 0x30)));
            for (int v : {a & ~0x01, b & ~0x02, c & ~0x0C, (d & ~0x30) ^ 0x20})
                r.push_back(std::uint8_t(v));
        }
        for (; i < plain.size(); ++i) {
            r.push_back(std::uint8_t(plain[i] & 0x13));
            r.push_back(std::uint8_t(plain[i] & ~0x13));
        }
        r[4] = std::uint8_t(r.size() - 8);
        r.resize(0x84, 0);
        return r;
    };
    const std::int64_t at0830 = 1773477000;
    // Fuzzed: the tens of degrees stay (20, 110); 22.5776395 = 20 + 1.690416 x 1.524855137 and
    // 115.6456694 = 110 + 3.702430 x 1.524855137; the speed x 1.85407333.
    const char* fuzzed = "2026/03/14 08:30:00 N:23.702430 E:111.690416 27.00 km/h x:0.1 y:0.2 z:1.0";
    // The enciphered form: a real record's first bytes (an unknown camera).
    Bytes enciphered = Hex("23232323 3b00a034 46444631 2f44392f 45382044 3d4c474a 4c393820");
    enciphered.resize(0x84, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool fuzzed;
        Expected e;
    };
    const Case cases[] = {
        {"fuzzed", record(fuzzed), true, {true, true, 22.5776395, 115.6456694, 50.0599799, at0830}},
        {"as it is, knots",
         record("2026/03/14 08:30:00 S:22.584800 W:113.921900 10.00 km/h x:0 y:0 z:1"),
         false,
         {true, true, -22.5848, -113.9219, 18.52, at0830}},
        {"ddmm, km/h",
         record("2026/03/14 08:30:00 N:2235.088000 E:11355.314000 40.00 km/h"),
         false,
         {true, true, 22.5848, 113.9219, 40, at0830}},
        {"no fix", record("2026/03/14 08:30:00 ?:0.000000 ?:0.000000 0.00 km/h"), true, {true, false, 0, 0, 0, at0830}},
        {"month 13", record("2026/13/14 08:30:00 N:23.702430 E:111.690416 27.00 km/h"), true, {false}},
        {"latitude 95", record("2026/03/14 08:30:00 N:95.000000 E:111.690416 27.00 km/h"), false, {false}},
        {"enciphered", enciphered, true, {false}},
        {"blank", Bytes(0x84, 0), true, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpsReading r;
        ExpectReading(ReadLigoGpsRecord(c.bytes.data(), c.bytes.size(), c.fuzzed, &r), r, c.e);
    }
}

TEST(SsmdTrack, GpsRecordsReadAndImplausibleOnesAreRefused)
{
    // 2235.0880 N 11355.3140 E at 20 knots, 2026-03-14 08:30:00 UTC.
    auto record = [](double lat, double lon, int month, std::size_t size) {
        Bytes r(size, 0);
        std::memcpy(r.data(), &lat, 8);  // little-endian machines, as the records are
        std::memcpy(r.data() + 8, &lon, 8);
        r[20] = 20;
        const std::uint8_t when[6] = {26, std::uint8_t(month), 14, 8, 30, 0};
        std::memcpy(r.data() + 22, when, 6);
        return r;
    };
    const std::int64_t at0830 = 1773477000;
    struct Case {
        const char* what;
        Bytes bytes;
        Expected e;
    };
    const Case cases[] = {
        {"32 bytes", record(2235.088, 11355.314, 3, 32), {true, true, 22.5848, 113.9219, 37.04, at0830}},
        {"40 bytes", record(-2235.088, -11355.314, 3, 40), {true, true, -22.5848, -113.9219, 37.04, at0830}},
        {"no fix", record(4294967295.0, 0, 3, 32), {true, false, 0, 0, 0, at0830}},
        {"month 13", record(2235.088, 11355.314, 13, 32), {false}},
        {"61 minutes", record(2261.0, 11355.314, 3, 32), {false}},
        {"too short", record(2235.088, 11355.314, 3, 31), {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpsReading r;
        ExpectReading(ReadSsmdGpsRecord(c.bytes.data(), c.bytes.size(), &r), r, c.e);
    }
}

TEST(Gps0, TextRecordsOfARealCameraAndABoxWithADamagedRecordAndItsReadings)
{
    // The first bytes of a real Ambarella A12 record, the layout the Lamax text records share:
    // 2019-11-16 10:09:01, N 55 deg 45.1167 min, E 037 deg 43.0041 min, 0 km/h, then -000 -023
    // -003 (1/100 g). The rest is zeros, XORed.
    Bytes text = Hex("0000f2e1 f0ee5454 989a9b93 9b9b9b9c 9b9a9a93 9a9ba69a 9b9b939b 9a9b9c9a"
                     "9d9a929f 93a9e49f 9f9e9f9b 9b9c9def 9a999d9e 999a9a9e 9b819a9b 9f9d9a9a"
                     "9a879a9a 9a879a98 99879a9a 99879a9a");
    text.resize(311, 0xAA);
    GpsReading r;
    bool hasAccel = false;
    double x = 0, y = 0, z = 0;
    ExpectReading(ReadGps0TextRecord(text.data(), text.size(), &r, &hasAccel, &x, &y, &z), r,
                  {true, true, 55.751945, 37.716735, 0, 1573898941});
    EXPECT_TRUE(hasAccel);
    EXPECT_DOUBLE_EQ(y, -0.23);
    text[8] ^= 0x0F;  // a year that is no number
    EXPECT_FALSE(ReadGps0TextRecord(text.data(), text.size(), &r, &hasAccel, &x, &y, &z));

    // A 'gps0' box of three records, the second of month 13, and a 'gsen' box of six readings:
    // two a second, the first of each second taken.
    auto record = [](int month) {
        Bytes b(32, 0);
        const double lat = 2235.088, lon = 11355.314;
        std::memcpy(b.data(), &lat, 8);
        std::memcpy(b.data() + 8, &lon, 8);
        b[0x14] = 50;
        const std::uint8_t when[6] = {26, std::uint8_t(month), 14, 8, 30, 0};
        std::memcpy(b.data() + 0x16, when, 6);
        return b;
    };
    Bytes file = {0, 0, 0, 8 + 96, 'g', 'p', 's', '0'};
    for (int month : {3, 13, 3}) {
        const Bytes b = record(month);
        file.insert(file.end(), b.begin(), b.end());
    }
    const Bytes gsen = {0, 0, 0, 8 + 18, 'g', 's', 'e', 'n', 16, 0, 0, 1, 1, 1, 0, 32, 0, 2, 2, 2, 0, 0, 0xF0, 3, 3, 3};
    file.insert(file.end(), gsen.begin(), gsen.end());
    const auto source = MakeMemorySource(file);
    GpsInput input;
    input.file = source.get();
    GpsSecondTable table;
    ReadGps0(input, table);
    EXPECT_EQ(table.counts.read, 2u);
    EXPECT_EQ(table.counts.malformed, 1u);
    ASSERT_EQ(table.Seconds(), 3u);
    EXPECT_TRUE(table.Slots()[0].fix.valid && table.Slots()[2].fix.valid);
    EXPECT_FALSE(table.Slots()[1].hasFix);
    EXPECT_NEAR(table.Slots()[2].fix.kmh, 50, 1e-9);
    const double xs[3] = {1.0, 0.0, 0.0}, ys[3] = {0.0, 2.0, 0.0}, zs[3] = {0.0, 0.0, -1.0};
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(table.Slots()[s].hasAcceleration);
        EXPECT_DOUBLE_EQ(table.Slots()[s].x, xs[s]);
        EXPECT_DOUBLE_EQ(table.Slots()[s].y, ys[s]);
        EXPECT_DOUBLE_EQ(table.Slots()[s].z, zs[s]);
    }
}

TEST(Kenwood, RecordsOfRealCamerasReadAndDamagedOnesAreRefused)
{
    // A DRV-A301W 'udta' record: 4737.7053 N 12209.9014 W at 0 km/h, +006 +009 +004 in 1/1000 g;
    // its clock is local time, so no UTC.
    const std::string udta = "20230107111914.20230107111915\x03N47377053W122099014+0058000+006+009+004+002+009+005";
    GpsReading r;
    double x = 0, y = 0, z = 0;
    ExpectReading(ReadKenwoodRecord(udta, &r, &x, &y, &z), r, {true, true, 47.6284217, -122.1650233, 0, kNoTime});
    EXPECT_DOUBLE_EQ(x, 0.006);
    EXPECT_DOUBLE_EQ(z, 0.004);
    ExpectReading(ReadKenwoodRecord("20230107111914.20230107111915\x03V", &r, &x, &y, &z), r,
                  {true, false, 0, 0, 0, kNoTime});
    EXPECT_FALSE(ReadKenwoodRecord("20231307111914.20230107111915\x03N47377053W122099014", &r, &x, &y, &z));
    EXPECT_FALSE(ReadKenwoodRecord("20230107111914.20230107111915\x03N47377053", &r, &x, &y, &z));

    // A trailer record of a later model: 50.6123860677 N 8.70271809895 E at 33 km/h.
    std::string trailer = "GPSDATA--20240711120412N50.6123860677E8.7027180989533.000000000000.0000000000000."
                          "019999999553-0.09000000357-0.14000000059";
    bool hasAccel = false;
    ExpectReading(ReadKenwoodTrailerRecord(trailer, &r, &hasAccel, &x, &y, &z), r,
                  {true, true, 50.6123860677, 8.70271809895, 33, kNoTime});
    EXPECT_TRUE(hasAccel);
    EXPECT_DOUBLE_EQ(y, -0.09000000357);
    const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {  // ',' as the decimal separator changes nothing
        ExpectReading(ReadKenwoodTrailerRecord(trailer, &r, &hasAccel, &x, &y, &z), r,
                      {true, true, 50.6123860677, 8.70271809895, 33, kNoTime});
        std::setlocale(LC_NUMERIC, locale.c_str());
    }
    trailer[15] = 'x';  // in the date
    EXPECT_FALSE(ReadKenwoodTrailerRecord(trailer, &r, &hasAccel, &x, &y, &z));
}

}  // namespace
