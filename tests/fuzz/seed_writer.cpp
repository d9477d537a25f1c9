// Writes the seed movies of the fuzzing corpus into the folder given: small, valid, and each
// using a different part of the box layout.

#include "tests/support/MovieWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace moviewriter;

// Each seed's WriteFile result is folded into ok with &=, so one failed write does not stop the
// later seeds but turns the exit status to 1; a wrong argument count exits with 2 before anything
// is written.
int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is accepted; every seed name is joined to it with '/'.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Most seeds share these three text records through DashCamMovie; the middle 'V' record leaves
    // its position fields empty, the no-fix form, so a gap between two fixes is covered.
    const std::vector<Bytes> records = {TextPayload("A,083000,140326,2235.0897,N,11355.3174,E,37.6,0.01,-0.02,0.98;"),
                                        TextPayload("V,083001,140326,,,,,,0.00,0.01,1.01;"),
                                        TextPayload("A,083002,140326,2235.0901,N,11355.3180,E,38.1,0.02,-0.01,0.99;")};
    bool ok = true;

    ok &= WriteFile(dir + "/dashcam.mov", WriteMovie(DashCamMovie(records)));

    // The same records, reshaped so the reader takes its other branches: the movie box before the
    // media data, version-1 movie and media headers, 64-bit chunk offsets on track 0, and 16- and
    // 8-bit compact sample sizes on tracks 1 and 2.
    MovieSpec fast = DashCamMovie(records, 1000000);
    fast.layout = Layout::MoovFirst;
    fast.movieHeaderVersion = 1;
    fast.tracks[0].chunkOffsets64 = true;
    fast.tracks[1].compactSizeBits = 16;
    fast.tracks[2].compactSizeBits = 8;
    fast.tracks[2].mediaHeaderVersion = 1;
    ok &= WriteFile(dir + "/faststart.mov", WriteMovie(fast));

    MovieSpec large = DashCamMovie(records);
    large.mediaDataSize = SizeForm::Large;
    large.lastBoxSize = SizeForm::ToEnd;
    // The first numbers of the time entries, 2 and 1, and the chunk sizes 2 and 1 each add up to
    // the three records.
    large.tracks[2].times = {{2, 1000}, {1, 0}};
    large.tracks[2].chunkSizes = {2, 1};
    large.tracks[0].constantSize = true;
    ok &= WriteFile(dir + "/largesize.mov", WriteMovie(large));

    MovieSpec elsewhere = DashCamMovie(records);
    // With flags 0 rather than the self-contained flag, the text track's data reference points
    // outside the file, and the seed is saved as .mp4.
    elsewhere.tracks[2].dataRefType = "url ";
    elsewhere.tracks[2].dataRefFlags = 0;
    elsewhere.tracks[2].dataRefData = Bytes{'f', 'i', 'l', 'e', ':', '/', '/', '/', 'g', 0};
    elsewhere.tracks[2].quickTimeHandler = false;
    ok &= WriteFile(dir + "/dataref.mp4", WriteMovie(elsewhere));

    MovieSpec two = DashCamMovie(records);
    // Dropping the last track leaves two; the 3-, 9- and 15-byte samples all fit 4-bit compact
    // sizes, 15 being the most 4 bits hold.
    two.tracks.pop_back();
    two.tracks[1].compactSizeBits = 4;
    two.tracks[1].samples = {Bytes(3, 1), Bytes(9, 2), Bytes(15, 3)};
    ok &= WriteFile(dir + "/twotracks.mov", WriteMovie(two));

    // The other GPS families: NMEA sentences in the text track, a metadata track of KLV records,
    // Novatek blocks with their index, BlackVue's boxes.
    MovieSpec nmea = DashCamMovie({TextPayload("$GPGGA,083000,2235.0897,N,11355.3174,E,1,08,0.9,12.0,M,0.0,M,,*49\n"
                                               "$GPRMC,083000,A,2235.0897,N,11355.3174,E,20.3,35.0,140326,,,A*7C"),
                                   TextPayload("$GPRMC,083001,V,,,,,,,140326,,,N*5B")});
    ok &= WriteFile(dir + "/nmea.mov", WriteMovie(nmea));

    // Builds an 8-byte header (four key characters, a type, a size byte, a big-endian 16-bit
    // repeat) and pads the data to a multiple of 4 with (n + 3) & ~3: 6 bytes of ACCL become 8, 20
    // stay 20.
    auto klv = [](const char* key, char type, std::uint8_t size, std::uint16_t repeat, Bytes data) {
        Bytes b{std::uint8_t(key[0]),      std::uint8_t(key[1]), std::uint8_t(key[2]),
                std::uint8_t(key[3]),      std::uint8_t(type),   size,
                std::uint8_t(repeat >> 8), std::uint8_t(repeat)};
        data.resize((data.size() + 3) & ~std::size_t(3));
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    // Shifting the uint32 value writes each number high byte first, negatives as their
    // two's-complement bytes.
    auto be32 = [](std::initializer_list<std::int32_t> values) {
        Bytes b;
        for (std::int32_t v : values)
            for (int shift = 24; shift >= 0; shift -= 8)
                b.push_back(std::uint8_t(std::uint32_t(v) >> shift));
        return b;
    };
    Bytes strm = klv("SCAL", 'l', 4, 5, be32({10000000, 10000000, 1000, 1000, 100}));
    for (const Bytes& item :
         {klv("GPSF", 'L', 4, 1, be32({3})),
          klv("GPSU", 'U', 16, 1,
              Bytes{'2', '6', '0', '3', '1', '4', '0', '8', '3', '0', '0', '0', '.', '0', '0', '0'}),
          klv("GPS5", 'l', 20, 1, be32({225848000, 1139219000, 12000, 5000, 5000})),
          klv("ACCL", 's', 6, 1, Bytes{0, 0, 0, 0, 3, 0xD4})})
        strm.insert(strm.end(), item.begin(), item.end());
    // Every klv result is a multiple of 4, so the repeat counts 4-byte units: SCAL 28 + GPSF 12 +
    // GPSU 24 + GPS5 28 + ACCL 16 = 108 bytes gives 27, and DEVC's 116 bytes give 29.
    Bytes stream = klv("STRM", 0, 4, std::uint16_t(strm.size() / 4), strm);
    MovieSpec gpmf = DashCamMovie(records);
    gpmf.tracks.push_back(TrackSpec{});
    gpmf.tracks.back().handler = "meta";
    gpmf.tracks.back().samples = {klv("DEVC", 0, 4, std::uint16_t(stream.size() / 4), stream)};
    ok &= WriteFile(dir + "/gpmf.mov", WriteMovie(gpmf));

    Bytes block(0x60, 0);
    // The block's first four bytes, read big-endian, equal its own length, 0x60.
    block[3] = 0x60;
    for (int i = 0; i < 8; ++i)
        block[4 + i] = std::uint8_t("freeGPS "[i]);
    const std::uint32_t fields[6] = {8, 30, 0, 26, 3, 14};
    for (int i = 0; i < 6; ++i)
        block[0x30 + 4 * i] = std::uint8_t(fields[i]);
    block[0x48] = 'A', block[0x49] = 'N', block[0x4A] = 'E';
    // The ftyp box heads every hand-built seed, and its size is the offset of the block written
    // right after it.
    const Bytes ftyp = Box("ftyp").Type("qt  ").U32(0).Type("qt  ").Encode();
    const std::uint32_t at = std::uint32_t(ftyp.size());
    Bytes novatek = ftyp;
    novatek.insert(novatek.end(), block.begin(), block.end());
    // The 'gps ' box carries that offset and the block's length 0x60, pointing back at the block
    // just before moov.
    const Bytes moov = Box("moov").Add(Box("gps ").U32(0x101).U32(1).U32(at).U32(0x60)).Encode();
    novatek.insert(novatek.end(), moov.begin(), moov.end());
    ok &= WriteFile(dir + "/novatek.mov", novatek);

    const std::string lines = "[1773477000250]$GPRMC,083000,A,2235.0897,N,11355.3174,E,20.3,35.0,140326,,,A*7C\n";
    Bytes blackvue = ftyp;
    // The 'free' box nests 'sttm', 'gps ' and '3gf ' boxes and follows ftyp directly.
    const Bytes free = Box("free")
                           .Add(Box("sttm").U64(1773477000000))
                           .Add(Box("gps ").Text(lines))
                           .Add(Box("3gf ").U32(100).U16(0).U16(0).U16(128).U32(0xFFFFFFFF).U32(0).U16(0))
                           .Encode();
    blackvue.insert(blackvue.end(), free.begin(), free.end());
    ok &= WriteFile(dir + "/blackvue.mov", blackvue);

    // The second round of families: blocks of XOR-0xAA text, NMEA and 70mai's fields in 'free'
    // boxes, Nextbase records, 70mai's 'GPS ' box, and the tracks of camm, Vueroid, Thinkware and
    // Garmin records.
    auto freeBlock = [&](std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> parts) {
        Bytes b(size, 0);
        PutU32(b, 0, std::uint32_t(size));
        for (const auto& [at, text] : std::initializer_list<std::pair<std::size_t, std::string>>{{4, "freeGPS "}})
            std::copy(text.begin(), text.end(), b.begin() + std::ptrdiff_t(at));
        for (const auto& [at, text] : parts)
            std::copy(text.begin(), text.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    // The explicit length 22 keeps the two leading NULs, and splitting the literal stops the \xfe
    // escape from swallowing the digits after it; XOR with 0xAA is undone by applying it again.
    std::string xorText = std::string("\0\0XKZD\xfe\xfe"
                                      "20260314083000",
                                      22) +
                          std::string(16, ' ') + "N22350897E113553174" + "00000037";
    for (char& c : xorText)
        c = char(c ^ 0xAA);
    const std::string sentence = " $GNRMC,083000.000,A,2235.08970,N,11355.31740,E,20.302,35.00,140326,,,A*46\r\n";
    const std::pair<std::string, Bytes> blocks[] = {
        {"xortext.mov", freeBlock(0x200, {{18, xorText}})},
        {"vantrue.mov",
         freeBlock(0x400, {{0x1C, "A"}, {0x50, "\x1a"}, {0x54, "\x03"}, {0x58, "\x0e"}, {0x68, sentence}})},
        {"70mai.mov", freeBlock(0x100, {{30, "A\xd1\x1a\x22\x00\xb5\x44\xad\x00"}, {43, "\x25"}, {51, "VV"}})},
        {"nextbase.mov", freeBlock(0x100, {{0x30, std::string("$S\x02\x79\xd4\x85\x07\xea\x03\x0e\x08\x1e\x00\x00\x02"
                                                              "\x0d\x76\x37\xe0\x43\xe7\x4b\x70\x10",
                                                              24)}})},
    };
    // Each block is written as ftyp followed by the block alone.
    for (const auto& [name, block] : blocks) {
        Bytes file = ftyp;
        file.insert(file.end(), block.begin(), block.end());
        ok &= WriteFile(dir + "/" + name, file);
    }
    Bytes gpsBox = ftyp;
    const Bytes box = Box("GPS ")
                          .Raw(Bytes{1,    0, 0, 0,   1,    0,    0,    0, 0,   0,    0,    0,    0xe0,
                                     0x92, 0, 0, 'N', 0xd1, 0x1a, 0x22, 0, 'E', 0xb5, 0x44, 0xad, 0})
                          .Zeros(10 + 36)
                          .Encode();
    gpsBox.insert(gpsBox.end(), box.begin(), box.end());
    ok &= WriteFile(dir + "/70maibox.mov", gpsBox);

    // Builds the three-record movie plus one extra track of the given handler, format and samples.
    auto withTrack = [&](const char* handler, const char* format, std::vector<Bytes> samples) {
        MovieSpec spec = DashCamMovie(records);
        spec.tracks.push_back(TrackSpec{});
        spec.tracks.back().handler = handler;
        spec.tracks.back().format = format;
        spec.tracks.back().samples = std::move(samples);
        return WriteMovie(spec);
    };
    Bytes camm = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0xe8, 0x1c, 0x41, 0, 0, 5, 0};
    for (double v : {22.5848, 113.9219, 12.0}) {
        std::uint64_t bits;
        // memcpy takes the double's bit pattern, and the shifts write it little-endian whatever
        // the host byte order.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            camm.push_back(std::uint8_t(bits >> (8 * i)));
    }
    ok &= WriteFile(dir + "/camm.mov", withTrack("camm", "camm", {camm}));
    Bytes vueroid(72, 0);
    vueroid[0] = 'V', vueroid[4] = 0xea, vueroid[5] = 0x07, vueroid[6] = 3, vueroid[7] = 14;
    ok &= WriteFile(dir + "/vueroid.mov", withTrack("meta", "tvxt", {vueroid, vueroid}));
    ok &= WriteFile(dir + "/thinkware.mov",
                    withTrack("text", "text",
                              {TextPayload("gsensori,4,12,-20,512,100;GPRMC,083000,A,2235.0897,N,11355.3174,E,20.3,"
                                           "35.0,140326,,,A*7C;CAR,0,0,0,0.0,0,0,0,0,0,0,0,0")}));
    // The explicit length 20 keeps the embedded NULs that would otherwise end the string.
    ok &=
        WriteFile(dir + "/garmin.mov",
                  withTrack("text", "text",
                            {TextPayload(std::string("PNDM\0\0\0\0\0\x14\0\0\x10\x10\x10\x10\x51\x02\x02\x02", 20))}));
    // An 'ssmd' track of the SigmaStar families: a Rove record and its acceleration, a 40-byte
    // record, a LigoGPS block of one record (written one byte at a time behind its steering byte).
    auto le = [](Bytes& b, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    // Two 8-byte values are padded to 20, then 12 bytes follow, so 32 is exactly the record; 40
    // adds eight more zeros.
    auto position = [&](std::size_t size) {
        Bytes r;
        le(r, 0x40A1762D0E560419u, 8);  // 2235.088
        le(r, 0x40C62DA83126E979u, 8);  // 11355.314
        r.resize(20, 0);
        r.insert(r.end(), {20, 0, 26, 3, 14, 8, 30, 0, 0xFF, 1, 1, 0});
        r.resize(size, 0);
        return r;
    };
    Bytes ligo = {'L', 'I', 'G', 'O', 'G', 'P', 'S', 'I', 'N', 'F', 'O', 0, 0, 0, 0, 1, 0, 0, 0, 0};
    Bytes ligoRecord = {'#', '#', '#', '#', 0, 0, 0, 0};
    // The masks 0x13 and ~0x13 split each character into two bytes that OR back to it: '2' (0x32)
    // becomes 0x12 and 0x20.
    for (char c : std::string(4, '\0') + "2026/03/14 08:30:00 N:22.5848 E:113.9219 20.0") {
        ligoRecord.push_back(std::uint8_t(c & 0x13));
        ligoRecord.push_back(std::uint8_t(c & ~0x13));
    }
    // Four NULs plus the 45-character text give 98 bytes after the 8-byte head, which fits this
    // single byte; the record is then padded to 0x84.
    ligoRecord[4] = std::uint8_t(ligoRecord.size() - 8);
    ligoRecord.resize(0x84, 0);
    ligo.insert(ligo.end(), ligoRecord.begin(), ligoRecord.end());
    MovieSpec ssmd = DashCamMovie(records);
    ssmd.tracks.push_back(TrackSpec{});
    ssmd.tracks.back().handler = "meta";
    ssmd.tracks.back().format = "ssmd";
    // Samples in order: a 32-byte position, 12 zero bytes, a 40-byte position, and the LigoGPS
    // block.
    ssmd.tracks.back().samples = {position(32), Bytes(12, 0), position(40), ligo};
    ok &= WriteFile(dir + "/ssmd.mov", WriteMovie(ssmd));

    // Boxes at the top of the file: 'gps0' and 'gsen', Kenwood's 'udta', a LigoGPS 'skip' box,
    // and Kenwood's trailer after them.
    Bytes boxes = ftyp;
    const Bytes gps0 = Box("gps0").Raw(position(32)).Encode();
    const Bytes gsen = Box("gsen").Raw(Bytes{16, 0, 0, 0, 16, 0}).Encode();
    // The literal is split after \xFE\xFE for the same reason, so the escape ends before the
    // digits.
    const Bytes udta = Box("udta")
                           .Text("VIDEOUUUUUUUUUUUUUUUUUUUUUU\xFE\xFE"
                                 "20260314083000.20260314083000\x03N22350880E113553140+0012050+010-020+980")
                           .Encode();
    const Bytes skip = Box("skip").Raw(ligo).Encode();
    for (const Bytes* b : {&gps0, &gsen, &udta, &skip})
        boxes.insert(boxes.end(), b->begin(), b->end());
    // The trailer is appended raw after the boxes, not boxed; its last pieces are each 14
    // characters wide.
    const std::string trailer = "CCCCCCCCCCCCCCCCCCCCCCGPSDATA--20260314083000N22.5848000000E113.921900000"
                                "20.00000000000"
                                "0.000000000000"
                                "0.010000000000"
                                "-0.02000000000"
                                "0.980000000000";
    boxes.insert(boxes.end(), trailer.begin(), trailer.end());
    ok &= WriteFile(dir + "/boxes.mov", boxes);

    // A transport stream: the association and map tables (video on 0x100, private data on
    // 0x301), a Novatek struct on 0x300 that no table lists, a LigoGPS block on 0x301.
    auto packet = [](int pid, int counter, Bytes payload) {
        Bytes p = {0x47, std::uint8_t(0x40 | (pid >> 8)), std::uint8_t(pid), std::uint8_t(0x30 | counter)};
        const std::size_t stuffing = 183 - payload.size();
        p.push_back(std::uint8_t(stuffing));
        if (stuffing > 0) {
            p.push_back(0);
            p.insert(p.end(), stuffing - 1, 0xFF);
        }
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    };
    auto pes = [](int streamId, const Bytes& body) {
        // Start code, stream id, then the body length in two big-endian bytes.
        Bytes b = {0, 0, 1, std::uint8_t(streamId), std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    Bytes novatekTs;
    for (std::uint32_t v : {8u, 30u, 0u, 26u, 3u, 14u})
        le(novatekTs, v, 4);
    novatekTs.insert(novatekTs.end(), {'A', 'N', 'E', 0});
    le(novatekTs, 0x450BB168, 4);  // 2235.088f
    le(novatekTs, 0x46316D42, 4);  // 11355.314f
    // Six 4-byte fields, four characters and two 4-byte floats make 36 bytes, padded with zeros to
    // 56.
    novatekTs.resize(56, 0);
    Bytes ts;
    for (const Bytes& p : {packet(0, 0, {0, 0, 0xB0, 13, 0, 1, 0xC1, 0, 0, 0, 1, 0xF0, 0, 0, 0, 0, 0}),
                           packet(0x1000, 0, {0,    2, 0xB0, 23, 0,    1,    0xC1, 0,    0, 0xE1, 0, 0xF0, 0, 0x1B,
                                              0xE1, 0, 0xF0, 0,  0x06, 0xE3, 0x01, 0xF0, 0, 0,    0, 0,    0}),
                           packet(0x300, 0, pes(0xBF, novatekTs)), packet(0x301, 0, pes(0xBF, ligo)),
                           packet(0x300, 1, pes(0xBF, novatekTs))})
        ts.insert(ts.end(), p.begin(), p.end());
    ok &= WriteFile(dir + "/stream.ts", ts);

    // Exits with 0 only when every seed was written.
    return ok ? 0 : 1;
}
