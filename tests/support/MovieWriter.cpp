/*
 * Builds QuickTime-style movie files in memory for tests and writes them to disk. Box collects
 * big-endian fields and child boxes, and EncodeInto serialises a box tree while recording each
 * box's path, offset and sizes. WriteMovie first interleaves the sample bytes and notes each
 * chunk's position relative to the media data. It then builds the movie box through MovieBox,
 * TrackBox and SampleTable, using chunk offsets moved to where the media data lands in the chosen
 * layout. Last it joins ftyp, optional wide, mdat and moov in layout order, and WriteFile stores
 * the result, leaving the media-data gap as a hole.
 */
#include "MovieWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace moviewriter {

namespace {

// Appends the low `bytes` bytes of v, most significant first: Put(out, 0x0102, 2) appends 01 02,
// and higher bits beyond the count are dropped.
void Put(Bytes& out, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Cuts the type to four characters and pads shorter ones with blanks, so "ab" becomes "ab  ".
std::string FourChars(std::string_view type)
{
    std::string s(type.substr(0, 4));
    s.resize(4, ' ');
    return s;
}

// Size of the whole box, counting the payload, every descendant and its own header: 16 bytes for
// Large, because the 64-bit size follows the type, else 8, ToEnd included.
std::uint64_t EncodedSize(const Box& box)
{
    std::uint64_t size = box.Payload().size();
    for (const Box& child : box.Children())
        size += EncodedSize(child);
    return size + (box.SizeKind() == SizeForm::Large ? 16 : 8);
}

// Appends box to out, recording its place and those of its children under parentPath.
void EncodeInto(const Box& box, Bytes& out, std::uint64_t fileBase, const std::string& path,
                std::vector<BoxPlace>* places)
{
    // path is this box's own path; children get path plus "/" plus their segment. The size is
    // computed before anything is written because the header holds it.
    const std::uint64_t start = out.size();
    const std::uint64_t size = EncodedSize(box);
    const std::uint64_t header = box.SizeKind() == SizeForm::Large ? 16 : 8;
    switch (box.SizeKind()) {
    case SizeForm::Normal: Put(out, size, 4); break;
    case SizeForm::Large: Put(out, 1, 4); break;
    case SizeForm::ToEnd: Put(out, 0, 4); break;
    }
    out.insert(out.end(), box.TypeName().begin(), box.TypeName().end());
    if (box.SizeKind() == SizeForm::Large)
        Put(out, size, 8);
    out.insert(out.end(), box.Payload().begin(), box.Payload().end());
    // The parent's place is pushed before its children are encoded, so places come out in file
    // order.
    if (places)
        places->push_back(BoxPlace{path, fileBase + start, size, header});
    // trak is always numbered; other types only when a sibling shares the type.
    std::map<std::string, int> total, seen;
    // First pass counts each type among the children; the second numbers them from 1. Children
    // trak, trak, mvhd give "trak[1]", "trak[2]" and "mvhd", and a lone trak still gives
    // "trak[1]".
    for (const Box& child : box.Children())
        ++total[child.TypeName()];
    for (const Box& child : box.Children()) {
        const std::string& t = child.TypeName();
        std::string segment = t;
        const int n = ++seen[t];
        if (t == "trak" || total[t] > 1)
            segment += "[" + std::to_string(n) + "]";
        EncodeInto(child, out, fileBase, path + "/" + segment, places);
    }
}

void Matrix(Box& b)
{
    const std::uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (std::uint32_t v : m)
        b.U32(v);
}

// With no time table every sample lasts one second of media time: 3 samples at scale 1000 give
// 3000. Otherwise it is the sum of count times delta.
std::uint64_t MediaDuration(const TrackSpec& t)
{
    if (t.times.empty())
        return std::uint64_t(t.samples.size()) * t.mediaTimeScale;
    std::uint64_t d = 0;
    for (const SampleTimes& s : t.times)
        d += std::uint64_t(s.count) * s.delta;
    return d;
}

// Samples in each chunk of a track.
std::vector<std::uint32_t> Chunks(const TrackSpec& t)
{
    // Explicit chunk sizes are used as given, even if they hold more or fewer samples than the
    // track has.
    if (!t.chunkSizes.empty())
        return t.chunkSizes;
    std::vector<std::uint32_t> chunks;
    // A samplesPerChunk of 0 counts as 1. Ten samples at 4 per chunk give 4, 4, 2, and a track
    // without samples gives no chunks.
    const std::size_t per = std::max<std::uint32_t>(t.samplesPerChunk, 1);
    for (std::size_t left = t.samples.size(); left > 0;) {
        const std::size_t n = std::min(left, per);
        chunks.push_back(static_cast<std::uint32_t>(n));
        left -= n;
    }
    return chunks;
}

Box SampleTable(const TrackSpec& t, const std::vector<std::uint64_t>& chunkOffsets)
{
    Box stbl("stbl");

    Box stsd("stsd");
    stsd.FullHeader(0, 0).U32(1);
    const std::string format = !t.format.empty()     ? t.format
                               : t.handler == "vide" ? "avc1"
                               : t.handler == "soun" ? "mp4a"
                               : t.handler == "meta" ? "gpmd"
                                                     : "text";
    // The single sample entry is 16 bytes: size, format, six reserved bytes and data reference
    // index 1.
    stsd.U32(16).Type(format).Zeros(6).U16(1);
    stbl.Add(stsd);

    Box stts("stts");
    stts.FullHeader(0, 0);
    if (t.times.empty()) {
        // The default time table matches MediaDuration: one entry of all samples lasting
        // mediaTimeScale each, or no entry when there are no samples.
        stts.U32(t.samples.empty() ? 0 : 1);
        if (!t.samples.empty())
            stts.U32(static_cast<std::uint32_t>(t.samples.size())).U32(t.mediaTimeScale);
    } else {
        stts.U32(static_cast<std::uint32_t>(t.times.size()));
        for (const SampleTimes& s : t.times)
            stts.U32(s.count).U32(s.delta);
    }
    stbl.Add(stts);

    // One sample-to-chunk entry per change of the samples per chunk.
    const std::vector<std::uint32_t> chunks = Chunks(t);
    // Each run is the 1-based first chunk and its sample count; chunks 4, 4, 2 give runs (1, 4)
    // and (3, 2). Every entry uses sample description 1.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (runs.empty() || runs.back().second != chunks[i])
            runs.emplace_back(static_cast<std::uint32_t>(i + 1), chunks[i]);
    Box stsc("stsc");
    stsc.FullHeader(0, 0).U32(static_cast<std::uint32_t>(runs.size()));
    for (const auto& [first, per] : runs)
        stsc.U32(first).U32(per).U32(1);
    stbl.Add(stsc);

    const auto count = static_cast<std::uint32_t>(t.samples.size());
    if (t.compactSizeBits != 0) {
        Box stz2("stz2");
        // After the full header come three reserved bytes, the field size in bits and the sample
        // count.
        stz2.FullHeader(0, 0).Zeros(3).U8(static_cast<std::uint8_t>(t.compactSizeBits)).U32(count);
        if (t.compactSizeBits == 4) {
            // Two sizes per byte, the earlier one in the high nibble; an odd count leaves the last
            // low nibble 0. Only the low four bits of each size are kept.
            for (std::size_t i = 0; i < t.samples.size(); i += 2) {
                const std::uint8_t hi = t.samples[i].size() & 15;
                const std::uint8_t lo = i + 1 < t.samples.size() ? t.samples[i + 1].size() & 15 : 0;
                stz2.U8(static_cast<std::uint8_t>((hi << 4) | lo));
            }
        } else {
            for (const Bytes& s : t.samples) {
                if (t.compactSizeBits == 8)
                    stz2.U8(static_cast<std::uint8_t>(s.size()));
                else
                    stz2.U16(static_cast<std::uint16_t>(s.size()));
            }
        }
        stbl.Add(stz2);
    } else {
        Box stsz("stsz");
        stsz.FullHeader(0, 0);
        // With constantSize the first sample's size stands for all and no per-sample table
        // follows; without samples the per-sample form is written with count 0.
        if (t.constantSize && !t.samples.empty()) {
            stsz.U32(static_cast<std::uint32_t>(t.samples[0].size())).U32(count);
        } else {
            stsz.U32(0).U32(count);
            for (const Bytes& s : t.samples)
                stsz.U32(static_cast<std::uint32_t>(s.size()));
        }
        stbl.Add(stsz);
    }

    Box stco(t.chunkOffsets64 ? "co64" : "stco");
    stco.FullHeader(0, 0).U32(static_cast<std::uint32_t>(chunkOffsets.size()));
    // In stco each offset is cast to 32 bits; only co64 carries full 64-bit offsets.
    for (std::uint64_t off : chunkOffsets) {
        if (t.chunkOffsets64)
            stco.U64(off);
        else
            stco.U32(static_cast<std::uint32_t>(off));
    }
    stbl.Add(stco);
    return stbl;
}

Box TrackBox(const TrackSpec& t, std::uint32_t id, std::uint32_t movieScale,
             const std::vector<std::uint64_t>& chunkOffsets)
{
    const std::uint64_t mediaDuration = MediaDuration(t);
    // Media time converted to movie time: 270000 units at 90000 with a movie scale of 1000 give
    // 3000. The max with 1 keeps a zero media scale from dividing by zero.
    const std::uint64_t movieDuration = mediaDuration * movieScale / std::max<std::uint32_t>(t.mediaTimeScale, 1);

    Box tkhd("tkhd");
    // Track ID is the 1-based position passed in by MovieBox.
    tkhd.FullHeader(0, 0xF).U32(0).U32(0).U32(id).U32(0).U32(static_cast<std::uint32_t>(movieDuration));
    // Sound tracks get volume 0x0100; other tracks get 0.
    tkhd.Zeros(8).U16(0).U16(0).U16(t.handler == "soun" ? 0x0100 : 0).U16(0);
    Matrix(tkhd);
    // Only video tracks get a size, 320 by 240 held in the upper 16 bits of each field.
    tkhd.U32(t.handler == "vide" ? 320u << 16 : 0).U32(t.handler == "vide" ? 240u << 16 : 0);

    Box mdhd("mdhd");
    // Version 1 uses 64-bit creation, modification and duration fields; version 0 casts the
    // duration to 32 bits.
    if (t.mediaHeaderVersion == 1)
        mdhd.FullHeader(1, 0).U64(0).U64(0).U32(t.mediaTimeScale).U64(mediaDuration);
    else
        mdhd.FullHeader(0, 0).U32(0).U32(0).U32(t.mediaTimeScale).U32(static_cast<std::uint32_t>(mediaDuration));
    mdhd.U16(0x55C4).U16(0);  // language "und", quality

    Box hdlr("hdlr");
    // The QuickTime form names component type mhlr and ends with a zero byte; the other form
    // writes a zero pre-defined field, the handler, 12 zero bytes and a terminated name.
    if (t.quickTimeHandler)
        hdlr.FullHeader(0, 0).Type("mhlr").Type(t.handler).U32(0).U32(0).U32(0).U8(0);
    else
        hdlr.FullHeader(0, 0).U32(0).Type(t.handler).Zeros(12).Text("Handler").U8(0);

    Box minf("minf");
    // The media header follows the handler: vmhd for video, smhd for sound, gmhd with gmin for any
    // other handler.
    if (t.handler == "vide")
        minf.Add(Box("vmhd").FullHeader(0, 1).Zeros(8));
    else if (t.handler == "soun")
        minf.Add(Box("smhd").FullHeader(0, 0).Zeros(4));
    else
        minf.Add(Box("gmhd").Add(Box("gmin").FullHeader(0, 0).U16(0x40).Zeros(10)));
    if (t.quickTimeHandler)
        minf.Add(Box("hdlr").FullHeader(0, 0).Type("dhlr").Type("alis").U32(0).U32(0).U32(0).U8(0));
    Box dinf("dinf");
    Box dref("dref");
    dref.FullHeader(0, 0);
    // The entry count tells how many reference boxes follow; with none the table is empty.
    if (t.hasDataRef) {
        dref.U32(1);
        dref.Add(Box(t.dataRefType).FullHeader(0, t.dataRefFlags).Raw(t.dataRefData));
    } else {
        dref.U32(0);
    }
    dinf.Add(dref);
    minf.Add(dinf);
    minf.Add(SampleTable(t, chunkOffsets));

    Box mdia("mdia");
    mdia.Add(mdhd).Add(hdlr).Add(minf);
    Box trak("trak");
    trak.Add(tkhd).Add(mdia);
    return trak;
}

Box MovieBox(const MovieSpec& spec, const std::vector<std::vector<std::uint64_t>>& chunkOffsets)
{
    // A duration of 0 in the spec is replaced by the longest track's duration in movie units,
    // converted as in TrackBox.
    std::uint64_t duration = spec.duration;
    if (duration == 0)
        for (const TrackSpec& t : spec.tracks)
            duration =
                std::max(duration, MediaDuration(t) * spec.timeScale / std::max<std::uint32_t>(t.mediaTimeScale, 1));
    Box mvhd("mvhd");
    if (spec.movieHeaderVersion == 1)
        mvhd.FullHeader(1, 0).U64(0).U64(0).U32(spec.timeScale).U64(duration);
    else
        mvhd.FullHeader(0, 0).U32(0).U32(0).U32(spec.timeScale).U32(static_cast<std::uint32_t>(duration));
    mvhd.U32(0x00010000).U16(0x0100).Zeros(10);
    Matrix(mvhd);
    // The next free track ID is one past the last one TrackBox assigns.
    mvhd.Zeros(24).U32(static_cast<std::uint32_t>(spec.tracks.size() + 1));

    Box moov("moov");
    moov.Add(mvhd);
    // chunkOffsets must hold one list per track, indexed like spec.tracks.
    for (std::size_t i = 0; i < spec.tracks.size(); ++i)
        moov.Add(TrackBox(spec.tracks[i], static_cast<std::uint32_t>(i + 1), spec.timeScale, chunkOffsets[i]));
    return moov;
}

}  // namespace

// ---- Box ----------------------------------------------------------------------------------------

Box::Box(std::string_view type) : type_(FourChars(type)) {}
Box& Box::U8(std::uint8_t v)
{
    Put(payload_, v, 1);
    return *this;
}
Box& Box::U16(std::uint16_t v)
{
    Put(payload_, v, 2);
    return *this;
}
Box& Box::U24(std::uint32_t v)
{
    Put(payload_, v, 3);
    return *this;
}
Box& Box::U32(std::uint32_t v)
{
    Put(payload_, v, 4);
    return *this;
}
Box& Box::U64(std::uint64_t v)
{
    Put(payload_, v, 8);
    return *this;
}
Box& Box::Type(std::string_view fourCC)
{
    const std::string s = FourChars(fourCC);
    payload_.insert(payload_.end(), s.begin(), s.end());
    return *this;
}
Box& Box::Raw(const Bytes& bytes)
{
    payload_.insert(payload_.end(), bytes.begin(), bytes.end());
    return *this;
}
Box& Box::Text(std::string_view text)
{
    payload_.insert(payload_.end(), text.begin(), text.end());
    return *this;
}
Box& Box::Zeros(std::size_t count)
{
    payload_.insert(payload_.end(), count, 0);
    return *this;
}
Box& Box::FullHeader(std::uint8_t version, std::uint32_t flags)
{
    U8(version);
    return U24(flags);
}
Box& Box::Add(Box child)
{
    children_.push_back(std::move(child));
    return *this;
}
Box& Box::Form(SizeForm form)
{
    form_ = form;
    return *this;
}
Bytes Box::Encode() const
{
    Bytes out;
    EncodeInto(*this, out, 0, type_, nullptr);
    return out;
}

// ---- movies -------------------------------------------------------------------------------------

BoxPlace WrittenMovie::Find(const std::string& path) const
{
    // Returns the first place with that exact path, or a default place with offset and size 0.
    for (const BoxPlace& p : boxes)
        if (p.path == path)
            return p;
    return BoxPlace{};
}

// Media bytes are laid out first because the chunk offsets in the movie box depend on where each
// chunk lands.
WrittenMovie WriteMovie(const MovieSpec& spec)
{
    WrittenMovie out;
    const std::size_t trackCount = spec.tracks.size();

    // Media data: chunks of the tracks in turn (first chunk of every track, then the second...),
    // so no track's chunks follow each other directly.
    Bytes media;
    std::vector<std::vector<std::uint64_t>> relChunks(trackCount);
    std::vector<std::vector<std::uint64_t>> relSamples(trackCount);
    std::vector<std::vector<std::uint32_t>> chunks(trackCount);
    std::vector<std::size_t> nextSample(trackCount, 0);
    std::size_t rounds = 0;
    for (std::size_t t = 0; t < trackCount; ++t) {
        chunks[t] = Chunks(spec.tracks[t]);
        rounds = std::max(rounds, chunks[t].size());
    }
    // Round r takes chunk r of each track that has one. Tracks with 2 and 1 chunks give A0, B0,
    // A1.
    for (std::size_t r = 0; r < rounds; ++r) {
        for (std::size_t t = 0; t < trackCount; ++t) {
            if (r >= chunks[t].size())
                continue;
            relChunks[t].push_back(media.size());
            const auto& samples = spec.tracks[t].samples;
            // Stops at the chunk's count or when the track runs out of samples, whichever comes
            // first.
            for (std::uint32_t k = 0; k < chunks[t][r] && nextSample[t] < samples.size(); ++k) {
                relSamples[t].push_back(media.size());
                const Bytes& s = samples[nextSample[t]++];
                media.insert(media.end(), s.begin(), s.end());
            }
        }
    }

    Box ftyp("ftyp");
    ftyp.Type("qt  ").U32(0x20050300).Type("qt  ");
    const Bytes ftypBytes = ftyp.Encode();

    // The mdat body includes the gap even though its bytes are never stored. A Normal size that
    // cannot fit in 32 bits switches to Large.
    std::uint64_t mdatBody = media.size() + spec.mediaDataGap;
    SizeForm mdatForm = spec.mediaDataSize;
    if (mdatForm == SizeForm::Normal && mdatBody + 8 > 0xFFFFFFFFull)
        mdatForm = SizeForm::Large;
    const bool mdatLast = spec.layout == Layout::MoovFirst;
    // In MoovFirst the mdat is the last top-level box, so lastBoxSize applies to it instead of to
    // moov.
    if (mdatLast && spec.lastBoxSize != SizeForm::Normal)
        mdatForm = spec.lastBoxSize;
    const std::uint64_t mdatHeader = mdatForm == SizeForm::Large ? 16 : 8;

    // Moves every relative chunk offset by the file offset where the media bytes start.
    auto absolute = [&](std::uint64_t mediaStart) {
        std::vector<std::vector<std::uint64_t>> abs = relChunks;
        for (auto& track : abs)
            for (auto& off : track)
                off += mediaStart;
        return abs;
    };

    std::uint64_t mediaStart = 0;
    Box moov("moov");
    if (spec.layout == Layout::MdatFirst) {
        // Media starts after ftyp, the 8-byte wide box and the mdat header.
        mediaStart = ftypBytes.size() + 8 + mdatHeader;
        moov = MovieBox(spec, absolute(mediaStart));
        // moov is the last box in this layout, so it takes lastBoxSize.
        if (spec.lastBoxSize != SizeForm::Normal)
            moov.Form(spec.lastBoxSize);
    } else {
        // The movie box comes first; its size does not depend on the offset values.
        const std::uint64_t moovSize = EncodedSize(MovieBox(spec, absolute(0)));
        // Media starts after ftyp, the whole movie box and the mdat header.
        mediaStart = ftypBytes.size() + moovSize + mdatHeader;
        moov = MovieBox(spec, absolute(mediaStart));
    }

    auto appendMdat = [&]() {
        const std::uint64_t start = out.bytes.size();
        // The recorded size covers header, media and gap, though only header and media bytes are
        // appended.
        const std::uint64_t size = mdatHeader + mdatBody;
        switch (mdatForm) {
        case SizeForm::Normal: Put(out.bytes, size, 4); break;
        case SizeForm::Large: Put(out.bytes, 1, 4); break;
        case SizeForm::ToEnd: Put(out.bytes, 0, 4); break;
        }
        out.bytes.insert(out.bytes.end(), {'m', 'd', 'a', 't'});
        if (mdatForm == SizeForm::Large)
            Put(out.bytes, size, 8);
        out.bytes.insert(out.bytes.end(), media.begin(), media.end());
        out.boxes.push_back(BoxPlace{"mdat", start, size, mdatHeader});
        // The gap lies right after the stored media bytes, at the end of the mdat body.
        out.gapOffset = out.bytes.size();
        out.gapSize = spec.mediaDataGap;
    };

    out.bytes = ftypBytes;
    out.boxes.push_back(BoxPlace{"ftyp", 0, ftypBytes.size(), 8});
    if (spec.layout == Layout::MdatFirst) {
        out.boxes.push_back(BoxPlace{"wide", out.bytes.size(), 8, 8});
        Put(out.bytes, 8, 4);
        out.bytes.insert(out.bytes.end(), {'w', 'i', 'd', 'e'});
        appendMdat();
        std::vector<BoxPlace> places;
        Bytes moovBytes;
        // The base is FileSize(), gap included, so moov's recorded places are true file offsets
        // although the gap is absent from bytes.
        EncodeInto(moov, moovBytes, out.FileSize(), "moov", &places);
        out.bytes.insert(out.bytes.end(), moovBytes.begin(), moovBytes.end());
        out.boxes.insert(out.boxes.end(), places.begin(), places.end());
    } else {
        std::vector<BoxPlace> places;
        EncodeInto(moov, out.bytes, 0, "moov", &places);
        out.boxes.insert(out.boxes.end(), places.begin(), places.end());
        // Here the moov places come from out.bytes directly, base 0, since nothing precedes them
        // but ftyp.
        appendMdat();
    }

    out.sampleOffsets.resize(trackCount);
    // Sample offsets are relative media positions shifted by the same mediaStart that the chunk
    // offsets use.
    for (std::size_t t = 0; t < trackCount; ++t)
        for (std::uint64_t rel : relSamples[t])
            out.sampleOffsets[t].push_back(rel + mediaStart);
    return out;
}

bool WriteFile(const std::string& path, const WrittenMovie& movie)
{
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        const auto* data = reinterpret_cast<const char*>(movie.bytes.data());
        // head is the part before the gap, limited to the stored bytes.
        const auto head = static_cast<std::streamsize>(std::min<std::uint64_t>(movie.gapOffset, movie.bytes.size()));
        f.write(data, head);
        // With a gap and bytes after it, the rest is written past the gap. A gap at the very end
        // writes nothing more and is left to resize_file.
        if (movie.gapSize > 0 && head < static_cast<std::streamsize>(movie.bytes.size())) {
            // Seeking past the end leaves a hole: nothing is written for the gap.
            f.seekp(static_cast<std::streamoff>(movie.gapOffset + movie.gapSize));
            f.write(data + head, static_cast<std::streamsize>(movie.bytes.size()) - head);
        } else if (movie.gapSize == 0) {
            f.write(data + head, static_cast<std::streamsize>(movie.bytes.size()) - head);
        }
        if (!f)
            return false;
    }
    std::error_code ec;
    // Sets the length to FileSize(), which extends the file over a trailing gap and cuts off
    // anything longer.
    std::filesystem::resize_file(path, movie.FileSize(), ec);
    return !ec;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    WrittenMovie m;
    m.bytes = bytes;
    // A gap offset at the end and a zero gap size make the whole buffer one write.
    m.gapOffset = bytes.size();
    return WriteFile(path, m);
}

Bytes TextPayload(std::string_view text)
{
    Bytes b;
    // Only the low 16 bits of the length are written: "abc" gives 00 03 followed by the three
    // bytes.
    Put(b, text.size() & 0xFFFF, 2);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

MovieSpec DashCamMovie(const std::vector<Bytes>& textSamples, std::uint32_t textTimeScale)
{
    MovieSpec spec;
    spec.timeScale = 1000;
    const std::size_t seconds = textSamples.size();

    TrackSpec video;
    video.handler = "vide";
    video.mediaTimeScale = 90000;
    // One sample per second in each track. Video bytes are 0x10 plus the second modulo 64, so
    // neighbouring seconds differ.
    for (std::size_t i = 0; i < seconds; ++i)
        video.samples.push_back(Bytes(48, static_cast<std::uint8_t>(0x10 + i % 64)));
    TrackSpec sound;
    sound.handler = "soun";
    sound.mediaTimeScale = 48000;
    // Sound groups four samples per chunk, so its chunks interleave differently from the
    // one-sample chunks of video and text.
    sound.samplesPerChunk = 4;
    for (std::size_t i = 0; i < seconds; ++i)
        sound.samples.push_back(Bytes(24, 0x55));
    TrackSpec text;
    text.handler = "text";
    text.mediaTimeScale = textTimeScale;
    // Text samples keep the default time table, so each lasts textTimeScale units, one second.
    text.samples = textSamples;

    spec.tracks = {video, sound, text};
    return spec;
}

void PutU32(Bytes& bytes, std::uint64_t offset, std::uint32_t value)
{
    // bytes.at throws std::out_of_range if the four bytes do not all lie inside the buffer; GetU32
    // behaves the same.
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

std::uint32_t GetU32(const Bytes& bytes, std::uint64_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | bytes.at(offset + i);
    return v;
}

}  // namespace moviewriter
