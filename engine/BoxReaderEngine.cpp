/*
 * Keeps the engine's structure state in four tables: open file references, movies, and one track
 * handle and one media handle for each track of each movie. OpenMovieFile registers a byte source
 * under a small reference. MovieFromFile, or ReadMovie followed by AdoptMovie, parses it into a
 * BoxReader, and AddReader hands out the movie handle and its track and media handles. Every query
 * turns its handle back into a key and looks it up first, so an unknown or disposed handle yields
 * null, 0 or an error code.
 */
#include "BoxReaderEngine.h"

#include <algorithm>
#include <limits>
#include <vector>

// trackHandles[i] and mediaHandles[i] both name the reader's track i; DisposeMovie erases exactly
// these keys from tracks_ and media_.
struct BoxReaderEngine::MovieEntry {
    std::string path;
    std::unique_ptr<BoxReader> reader;
    std::vector<std::uintptr_t> trackHandles;  // track i has trackHandles[i]
    std::vector<std::uintptr_t> mediaHandles;
};

namespace {

// Malformed, NoSample and TooLarge all fall through to kEngineInvalidMovie.
OSErr OpenErrorCode(BoxStatus status)
{
    switch (status) {
    case BoxStatus::Ok: return noErr;
    case BoxStatus::NotFound: return kEngineFileNotFound;
    case BoxStatus::IoError: return kEngineReadError;
    case BoxStatus::Truncated: return kEngineTruncatedMovie;
    case BoxStatus::Malformed:
    case BoxStatus::NoSample:
    case BoxStatus::TooLarge: break;
    }
    return kEngineInvalidMovie;
}

// The file-level statuses fall through to kEngineReadError.
OSErr SampleErrorCode(BoxStatus status)
{
    switch (status) {
    case BoxStatus::Ok: return noErr;
    case BoxStatus::NoSample: return kEngineNoSampleAtTime;
    case BoxStatus::TooLarge: return kEngineSampleTooLarge;
    case BoxStatus::Malformed: return kEngineInvalidMedia;  // the tables disagree about it
    case BoxStatus::NotFound:
    case BoxStatus::IoError:
    case BoxStatus::Truncated: break;  // its bytes lie past the end of the file
    }
    return kEngineReadError;
}

}  // namespace

std::unique_ptr<EngineBackend> MakeBoxReaderEngine() { return std::make_unique<BoxReaderEngine>(); }

BoxReaderEngine::BoxReaderEngine() = default;
BoxReaderEngine::~BoxReaderEngine() = default;

// Handles advance in steps of 16 from 0x10000, so the first is 0x10010 and none is null. Movies,
// tracks and media draw from one sequence, so a handle of one kind is never a key in another
// kind's table.
std::uintptr_t BoxReaderEngine::NextHandle()
{
    nextHandle_ += 16;
    return nextHandle_;
}

BoxReaderEngine::MovieEntry* BoxReaderEngine::FindMovie(Movie movie) const
{
    if (!movie)
        return nullptr;
    // Only a key present in movies_ is followed; anything else gives null.
    auto it = movies_.find(HandleKey(movie));
    return it == movies_.end() ? nullptr : it->second.get();
}

const BoxTrack* BoxReaderEngine::FindTrack(const std::unordered_map<std::uintptr_t, TrackRef>& table,
                                           const void* handle, const MovieEntry** movie) const
{
    if (!handle)
        return nullptr;
    auto it = table.find(HandleKey(handle));
    if (it == table.end())
        return nullptr;
    // The movie and the index are checked again, so an entry whose movie is gone, or whose index
    // is past the reader's tracks, gives null instead of a dangling reference.
    auto m = movies_.find(it->second.movie);
    if (m == movies_.end() || it->second.index >= m->second->reader->TrackCount())
        return nullptr;
    if (movie)
        *movie = m->second.get();
    return &m->second->reader->TrackAt(it->second.index);
}

OSErr BoxReaderEngine::MakeFileSpec(const unsigned char* lengthPrefixedPath, EngineFileSpec* spec)
{
    if (!lengthPrefixedPath || !spec)
        return kEngineParamErr;
    // The first byte is the length (0 to 255) and the path bytes follow it; an empty path or one
    // holding a NUL is refused, and spec->path is left empty.
    const std::size_t length = lengthPrefixedPath[0];
    spec->path.assign(reinterpret_cast<const char*>(lengthPrefixedPath + 1), length);
    if (length == 0 || spec->path.find('\0') != std::string::npos) {
        spec->path.clear();
        return kEngineParamErr;
    }
    return noErr;
}

OSErr BoxReaderEngine::OpenMovieFile(const EngineFileSpec& spec, std::int16_t* fileRef, std::int8_t)
{
    lastError_.clear();
    if (!fileRef)
        return kEngineParamErr;
    *fileRef = 0;
    // The cap also bounds the reference search below to at most 65 values, well inside int16_t.
    if (files_.size() >= kMaxOpenFiles) {
        lastError_ = "cannot open: too many movie files open";
        return kEngineTooManyFiles;
    }
    std::shared_ptr<const ByteSource> source;
    if (BoxResult r = OpenFileSource(spec.path, &source); !r) {
        lastError_ = r.message;
        return r.status == BoxStatus::NotFound ? kEngineFileNotFound : kEngineReadError;
    }
    // The smallest reference not in use; the table holds at most kMaxOpenFiles entries.
    std::int16_t ref = 1;
    // files_ is ordered by reference, so the walk stops at the first gap. With references 1, 2 and
    // 4 open, ref becomes 3; with 1 to 3 open, it becomes 4.
    for (const auto& [used, entry] : files_) {
        if (used != ref)
            break;
        ++ref;
    }
    try {
        // An allocation failure leaves *fileRef at 0 and reports too many files.
        files_[ref] = FileEntry{spec.path, std::move(source)};
    } catch (const std::exception&) {
        lastError_ = "cannot open: out of memory";
        return kEngineTooManyFiles;
    }
    *fileRef = ref;
    return noErr;
}

OSErr BoxReaderEngine::MovieFromFile(Movie* movie, std::int16_t fileRef)
{
    lastError_.clear();
    if (!movie)
        return kEngineParamErr;
    *movie = nullptr;
    auto file = files_.find(fileRef);
    if (file == files_.end()) {
        lastError_ = "no open movie file with reference " + std::to_string(fileRef);
        return kEngineBadFileRef;
    }
    try {
        return AddMovie(movie, file->second);
    } catch (const std::exception&) {
        lastError_ = "out of memory";
        return kEngineInvalidMovie;
    }
}

OSErr BoxReaderEngine::AddMovie(Movie* movie, const FileEntry& file)
{
    std::unique_ptr<BoxReader> reader;
    // A parse failure leaves the reader's message in lastError_ and maps its status through
    // OpenErrorCode.
    if (BoxResult r = BoxReader::Open(file.source, &reader); !r) {
        lastError_ = r.message;
        return OpenErrorCode(r.status);
    }
    return AddReader(movie, file.path, std::move(reader));
}

OSErr BoxReaderEngine::AddReader(Movie* movie, const std::string& path, std::unique_ptr<BoxReader> reader)
{
    auto entry = std::make_unique<MovieEntry>();
    entry->path = path;
    entry->reader = std::move(reader);
    // The movie's key is taken before its tracks' keys, so each movie's handles ascend: the movie
    // first, then a track and a media handle for each track in turn.
    const std::uintptr_t key = NextHandle();
    entry->trackHandles.reserve(entry->reader->TrackCount());
    entry->mediaHandles.reserve(entry->reader->TrackCount());
    for (std::size_t i = 0; i < entry->reader->TrackCount(); ++i) {
        const std::uintptr_t track = NextHandle();
        const std::uintptr_t media = NextHandle();
        entry->trackHandles.push_back(track);
        entry->mediaHandles.push_back(media);
        // Both tables record the movie key and the zero-based index, so either handle leads back
        // to the same track.
        tracks_[track] = TrackRef{key, i};
        media_[media] = TrackRef{key, i};
    }
    movies_[key] = std::move(entry);
    *movie = HandleFromKey<Movie>(key);
    return noErr;
}

// Static and touching no member, so the engine's state is not involved. Errors go to *why, or to a
// local string when why is null, and never to lastError_.
OSErr BoxReaderEngine::ReadMovie(const std::string& path, std::unique_ptr<BoxReader>* reader, std::string* why)
{
    std::string scratch;
    std::string& reason = why ? *why : scratch;
    reason.clear();
    if (!reader || path.empty() || path.find('\0') != std::string::npos)
        return kEngineParamErr;
    std::shared_ptr<const ByteSource> source;
    if (BoxResult r = OpenFileSource(path, &source); !r) {
        reason = r.message;
        return r.status == BoxStatus::NotFound ? kEngineFileNotFound : kEngineReadError;
    }
    try {
        // The source is moved into the reader, which keeps the file open for the movie.
        if (BoxResult r = BoxReader::Open(std::move(source), reader); !r) {
            reason = r.message;
            return OpenErrorCode(r.status);
        }
    } catch (const std::exception&) {
        reason = "out of memory";
        return kEngineInvalidMovie;
    }
    return noErr;
}

OSErr BoxReaderEngine::AdoptMovie(const std::string& path, std::unique_ptr<BoxReader> reader, Movie* movie)
{
    lastError_.clear();
    if (!movie)
        return kEngineParamErr;
    *movie = nullptr;
    // *movie is cleared before the reader is checked, so it is null after every failure.
    if (!reader)
        return kEngineParamErr;
    try {
        return AddReader(movie, path, std::move(reader));
    } catch (const std::exception&) {
        lastError_ = "out of memory";
        return kEngineInvalidMovie;
    }
}

OSErr BoxReaderEngine::CloseMovieFile(std::int16_t fileRef)
{
    // Movies read from the file keep their own reference to it.
    return files_.erase(fileRef) ? noErr : kEngineBadFileRef;
}

void BoxReaderEngine::DisposeMovie(Movie movie)
{
    MovieEntry* entry = FindMovie(movie);
    if (!entry)
        return;
    // The handle keys are erased before the movie entry because the loops walk vectors owned by
    // that entry.
    for (std::uintptr_t h : entry->trackHandles)
        tracks_.erase(h);
    for (std::uintptr_t h : entry->mediaHandles)
        media_.erase(h);
    movies_.erase(HandleKey(movie));
}

TimeScale BoxReaderEngine::MovieTimeScale(Movie movie)
{
    const MovieEntry* entry = FindMovie(movie);
    return entry ? static_cast<TimeScale>(entry->reader->TimeScale()) : 0;
}

TimeValue BoxReaderEngine::MovieDuration(Movie movie)
{
    const MovieEntry* entry = FindMovie(movie);
    if (!entry)
        return 0;
    // A 64-bit duration that does not fit the engine's time value is held at its largest value.
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<TimeValue>::max());
    return static_cast<TimeValue>(std::min(entry->reader->Duration(), kMax));
}

long BoxReaderEngine::TrackCount(Movie movie)
{
    const MovieEntry* entry = FindMovie(movie);
    return entry ? static_cast<long>(entry->reader->TrackCount()) : 0;
}

Track BoxReaderEngine::TrackAt(Movie movie, long index)
{
    const MovieEntry* entry = FindMovie(movie);
    // index counts from 1: 1 to the track count maps to trackHandles[index - 1], and 0, negative
    // or larger values give null.
    if (!entry || index < 1 || static_cast<unsigned long>(index) > entry->trackHandles.size())
        return nullptr;
    return HandleFromKey<Track>(entry->trackHandles[static_cast<std::size_t>(index - 1)]);
}

Media BoxReaderEngine::TrackMedia(Track track)
{
    const MovieEntry* entry = nullptr;
    if (!track || !FindTrack(tracks_, track, &entry))
        return nullptr;
    // FindTrack has just found this key, so at() cannot throw here.
    const std::size_t index = tracks_.at(HandleKey(track)).index;
    // A damaged track has no media; the reason is kept for whoever asks.
    if (const std::string& damage = entry->reader->TrackAt(index).Damage(); !damage.empty()) {
        lastError_ = "track " + std::to_string(index + 1) + " skipped: " + damage;
        return nullptr;
    }
    return HandleFromKey<Media>(entry->mediaHandles[index]);
}

OSErr BoxReaderEngine::MediaDataRefKind(Media media, short index, OSType* kind)
{
    // *kind is cleared first, so it is 0 after every error.
    if (kind)
        *kind = 0;
    const BoxTrack* track = FindTrack(media_, media);
    if (!track)
        return kEngineInvalidMedia;
    if (!kind)
        return kEngineParamErr;
    const auto& refs = track->DataReferences();
    // Data references count from 1, like tracks.
    if (index < 1 || static_cast<std::size_t>(index) > refs.size())
        return kEngineBadDataRefIndex;
    const DataReference& ref = refs[static_cast<std::size_t>(index - 1)];
    // Data in the opened file itself is reported as an alias to it, whatever the entry's type.
    *kind = ref.SelfContained() ? FourCC("alis") : ref.type;
    return noErr;
}

TimeScale BoxReaderEngine::MediaTimeScale(Media media)
{
    const BoxTrack* track = FindTrack(media_, media);
    return track ? static_cast<TimeScale>(track->MediaTimeScale()) : 0;
}

OSErr BoxReaderEngine::GetMediaHandlerDescription(Media media, OSType* mediaType)
{
    const BoxTrack* track = FindTrack(media_, media);
    if (mediaType)
        *mediaType = track ? track->HandlerType() : 0;
    return track ? noErr : kEngineInvalidMedia;
}

long BoxReaderEngine::MediaSampleCount(Media media)
{
    const BoxTrack* track = FindTrack(media_, media);
    if (!track)
        return 0;
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<long>::max());
    // The count is 64-bit; where long is narrower it is held at the largest long.
    return static_cast<long>(std::min(track->SampleCount(), kMax));
}

OSErr BoxReaderEngine::ReadMediaSample(Media media, std::uint8_t* buffer, long capacity, long* byteCount,
                                       TimeValue64 mediaTime)
{
    if (byteCount)
        *byteCount = 0;
    const MovieEntry* entry = nullptr;
    const BoxTrack* track = FindTrack(media_, media, &entry);
    if (!track)
        return kEngineInvalidMedia;
    // A negative capacity, or a null buffer with room for bytes, is refused; a null buffer with
    // capacity 0 is passed on to the reader.
    if (capacity < 0 || (!buffer && capacity > 0))
        return kEngineParamErr;
    std::size_t got = 0;
    try {
        BoxResult r = entry->reader->ReadSample(*track, mediaTime, buffer, static_cast<std::size_t>(capacity), &got);
        // On failure *byteCount stays 0 and the status is mapped through SampleErrorCode.
        if (!r)
            return SampleErrorCode(r.status);
    } catch (const std::exception&) {
        return kEngineReadError;
    }
    if (byteCount)
        *byteCount = static_cast<long>(got);
    return noErr;
}

std::string BoxReaderEngine::MoviePath(Movie movie) const
{
    const MovieEntry* entry = FindMovie(movie);
    return entry ? entry->path : std::string();
}

const BoxReader* BoxReaderEngine::MovieReader(Movie movie) const
{
    const MovieEntry* entry = FindMovie(movie);
    return entry ? entry->reader.get() : nullptr;
}
