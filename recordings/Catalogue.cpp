/*
 * Keeps what the trip scan read of each recording file in an SQLite table keyed by path, with each
 * file's per-second positions and its events packed into little-endian blobs. OpenAt opens or
 * makes the database and checks its integrity, application id and schema version; a file that
 * fails is renamed aside by SetAside and opening is tried once more. Prepare then compiles the
 * four statements that Find, Flush and DropVanished reuse. Store only queues rows in pending_,
 * which Flush writes in one transaction, and errors while in use go through Failed. While db_ is
 * null every public call returns at once.
 */
#include "recordings/Catalogue.h"

#include "gps/GpsReaders.h"
#include "recordings/ListLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

// "VDNL": marks the database as this player's; another program's database is left alone.
constexpr int kApplicationId = 0x56444E4C;
// Raised whenever a table or a blob's layout changes; a database of another version is rebuilt.
constexpr int kSchemaVersion = 1;
// How long opening waits for another process that holds the database before setting it aside.
constexpr int kOpenBusyMs = 3000;
// While in use, a write that waits longer than this is skipped (the file is read again next time).
constexpr int kUseBusyMs = 500;
// Rows written in one transaction.
constexpr int kRowsPerTransaction = 256;
// Most seconds and events a row may hold: a day of recording; a longer blob is not trusted.
constexpr std::size_t kMaxSeconds = 24 * 3600;
// Beyond this many files (some 25 full cards) the rows of folders that are gone are dropped at
// opening; below it they stay, so a card taken out and put back is not read again.
constexpr std::int64_t kManyFiles = 100000;

// WITHOUT ROWID stores rows in path order, and the folder index serves both the per-folder listing
// and the deletes by folder. A second without a fix is kept as two NaNs in the positions blob, so
// every second takes 16 bytes.
constexpr const char* kCreate = "CREATE TABLE recording ("
                                " path TEXT PRIMARY KEY,"
                                " folder TEXT NOT NULL,"
                                " size INTEGER NOT NULL,"
                                " modified_ms INTEGER NOT NULL,"
                                " magnitude REAL NOT NULL,"
                                " change REAL NOT NULL,"
                                " readable INTEGER NOT NULL,"
                                " duration INTEGER NOT NULL,"
                                " family TEXT NOT NULL,"
                                " fixes INTEGER NOT NULL,"
                                " video_tracks INTEGER NOT NULL,"
                                " top_speed INTEGER NOT NULL,"
                                " positions BLOB NOT NULL,"  // per second: latitude, longitude (LE doubles)
                                " events BLOB NOT NULL"      // per event: first, last (LE int32), peak (LE double)
                                ") WITHOUT ROWID;"
                                "CREATE INDEX recording_folder ON recording(folder);";

// The folder a path is kept under: everything before its last '/'.
QString FolderOf(const QString& path) { return path.left(std::max<qsizetype>(0, path.lastIndexOf(u'/'))); }

// The returned bytes are bound with SQLITE_STATIC, so callers keep them in a local or a Row until
// the statement is reset.
QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// The enum value is taken to be the name's index in GpsFamilies(). A stored name no longer in that
// table reads as GpsFamily::None instead of failing the row.
GpsFamily FamilyNamed(const char* name)
{
    const auto rows = GpsFamilies();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return GpsFamily(int(i));
    return GpsFamily::None;
}

// Fixed little-endian order, so a blob written on one host reads the same on another.
void PutDouble(QByteArray& out, double v)
{
    char bytes[8];
    qToLittleEndian(v, bytes);
    out.append(bytes, 8);
}

void PutInt(QByteArray& out, std::int32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// 16 bytes per second, for example 3 seconds give 48 bytes. A missing fix is written as NaN, which
// Find turns back into std::nullopt with its isfinite test.
QByteArray PositionsBlob(const std::vector<std::optional<LatLon>>& positions)
{
    QByteArray out;
    out.reserve(qsizetype(positions.size() * 16));
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const auto& p : positions) {
        PutDouble(out, p ? p->latitude : none);
        PutDouble(out, p ? p->longitude : none);
    }
    return out;
}

// Two 4-byte ints and an 8-byte double make 16 bytes per event, the same record size as positions,
// so ReadBlob checks both blobs alike.
QByteArray EventsBlob(const std::vector<GEvent>& events)
{
    QByteArray out;
    out.reserve(qsizetype(events.size() * 16));
    for (const GEvent& e : events) {
        PutInt(out, e.first);
        PutInt(out, e.last);
        PutDouble(out, e.peak);
    }
    return out;
}

// A blob of 16-byte records; false when its length is not whole records or too many.
bool ReadBlob(sqlite3_stmt* statement, int column, const unsigned char*& data, std::size_t& records)
{
    // For example 48 bytes give 3 records, 50 bytes fail, and more than kMaxSeconds records fail
    // too.
    data = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    if (bytes < 0 || bytes % 16 != 0 || std::size_t(bytes) / 16 > kMaxSeconds)
        return false;
    records = std::size_t(bytes) / 16;
    // SQLite gives a null pointer for an empty blob, which is accepted only when there are no
    // records to read.
    return records == 0 || data != nullptr;
}

}  // namespace

QString Catalogue::DefaultPath()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // The XDG rule: a relative XDG_CACHE_HOME is ignored.
    QString folder;
    // A relative HOME is rejected in the same way as a relative XDG_CACHE_HOME.
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache))
        folder = cache;
    else if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty() && QDir::isAbsolutePath(home))
        folder = home + QStringLiteral("/.cache");
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/Vindrel/catalogue.sqlite");
}

// On either early return db_ stays null, so the catalogue is off for this run. OpenAt(true) allows
// at most one file to be set aside.
Catalogue::Catalogue(const QString& path) : path_(path)
{
    if (path_.isEmpty()) {
        qCInfo(lcList) << "catalogue: no cache folder, the scan results are kept for this run only";
        return;
    }
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        qCWarning(lcList) << "catalogue: cannot make the folder of" << path_ << "- kept for this run only";
        return;
    }
    OpenAt(true);
}

// Flush comes first so that queued rows are written; with db_ null both calls do nothing.
Catalogue::~Catalogue()
{
    Flush();
    Close();
}

void Catalogue::Close()
{
    // Statements are finalized before sqlite3_close, which will not close a connection with live
    // statements. Finalizing a null statement does nothing, so a partial Prepare is handled.
    for (sqlite3_stmt** s : {&find_, &store_, &inFolder_, &drop_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

// retry closes the connection, renames the file aside only when allowSetAside is true, then
// reopens with it false. A second failure therefore leaves db_ null instead of looping.
bool Catalogue::OpenAt(bool allowSetAside)
{
    const auto retry = [&](const char* why) {
        Close();
        if (!allowSetAside || !SetAside(why))
            return false;
        return OpenAt(false);
    };

    const QByteArray file = QFile::encodeName(path_);
    // NOMUTEX: the connection is used from one thread at a time.
    int rc = sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcList) << "catalogue:" << path_ << "cannot be opened:" << sqlite3_errstr(rc);
        Close();
        // The file is there but is no database we can open: aside with it. A missing folder
        // or one we may not write to: no catalogue.
        return QFileInfo::exists(path_) ? retry("cannot be opened") : false;
    }
    // The longer wait only applies while opening and checking; it is shortened after Prepare.
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    if (sqlite3_db_readonly(db_, "main") == 1)
        return retry("is read-only");

    // Reads the first column of a one-row statement; the SQLite result code.
    const auto single = [&](const char* sql, QByteArray* text, int* number) {
        sqlite3_stmt* s = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(s);
            if (code == SQLITE_ROW) {
                if (text)
                    *text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                if (number)
                    *number = sqlite3_column_int(s, 0);
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(s);
        return code;
    };
    // Extended result codes carry the primary code in the low byte, so a busy or locked variant
    // still reads as locked.
    const auto failedWith = [](int code) {
        return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED ? "is locked by another process"
                                                                              : "is damaged or no database";
    };

    QByteArray check;
    // quick_check(1) reports at most one problem, and only "ok" when it finds none.
    rc = single("PRAGMA quick_check(1)", &check, nullptr);
    if (rc != SQLITE_OK)
        return retry(failedWith(rc));
    if (check != "ok")
        return retry("is damaged");
    int application = 0, version = 0, tables = 0;
    if ((rc = single("PRAGMA application_id", nullptr, &application)) != SQLITE_OK ||
        (rc = single("PRAGMA user_version", nullptr, &version)) != SQLITE_OK ||
        (rc = single("SELECT count(*) FROM sqlite_master", nullptr, &tables)) != SQLITE_OK)
        return retry(failedWith(rc));
    // An id of 0 with no tables is a new, empty file and is taken. An id of 0 with tables, or any
    // other id, is not this player's database.
    if (application != kApplicationId && (application != 0 || tables != 0))
        return retry("belongs to another program");

    if (application != kApplicationId || version != kSchemaVersion) {
        // New, or this player's of another schema: (re)made in one transaction, so that two
        // players starting at once make it once.
        rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return retry(failedWith(rc));
        if ((rc = single("PRAGMA user_version", nullptr, &version)) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return retry(failedWith(rc));
        }
        if (version != kSchemaVersion) {
            if (version != 0)
                qCInfo(lcList) << "catalogue:" << path_ << "is of schema" << version << "- made anew";
            // The placeholders are replaced in the byte array; both numbers are decimal.
            const QByteArray make = QByteArrayLiteral("DROP INDEX IF EXISTS recording_folder;"
                                                      "DROP TABLE IF EXISTS recording;") +
                                    kCreate +
                                    QByteArrayLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                                        .replace("%1", QByteArray::number(kApplicationId))
                                        .replace("%2", QByteArray::number(kSchemaVersion));
            rc = sqlite3_exec(db_, make.constData(), nullptr, nullptr, nullptr);
        }
        // rc is either the make's result or the commit's; on either failure the transaction is
        // rolled back before the retry.
        if (rc != SQLITE_OK || (rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return retry(failedWith(rc));
        }
    }
    // A cache: a lost last transaction after a power cut costs a second reading, nothing more.
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // A table of the right version but other columns fails to prepare here.
    if (!Prepare())
        return retry("has tables of another layout");
    sqlite3_busy_timeout(db_, kUseBusyMs);
    // Dropping gone folders happens only when opening, and only past kManyFiles rows.
    if (const std::int64_t count = Count(); count > kManyFiles)
        DropGoneFolders();
    qCInfo(lcList) << "catalogue:" << path_ << "holds" << Count() << "files";
    return true;
}

// PERSISTENT because these statements live as long as the connection. The && stops at the first
// failure and leaves the later pointers null, which Close accepts.
bool Catalogue::Prepare()
{
    const auto prepare = [&](const char* sql, sqlite3_stmt** s) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK;
    };
    return prepare("SELECT size, modified_ms, magnitude, change, readable, duration, family, fixes, video_tracks,"
                   " top_speed, positions, events FROM recording WHERE path = ?",
                   &find_) &&
           prepare("INSERT OR REPLACE INTO recording (path, folder, size, modified_ms, magnitude, change, readable,"
                   " duration, family, fixes, video_tracks, top_speed, positions, events)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   &store_) &&
           prepare("SELECT path FROM recording WHERE folder = ?", &inFolder_) &&
           prepare("DELETE FROM recording WHERE path = ?", &drop_);
}

bool Catalogue::SetAside(const char* why)
{
    // The stamp has a resolution of seconds; two set-asides within one second get the numbered
    // names below.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path_ + QStringLiteral(".aside-") + stamp;
    // If every name up to "-99" exists, the last one is tried anyway; QFile::rename does not
    // overwrite, so the rename fails and false is returned.
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = path_ + QStringLiteral(".aside-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path_, target)) {
        qCWarning(lcList) << "catalogue:" << path_ << why << "and cannot be moved aside; kept for this run only";
        return false;
    }
    // Its journals belong to it: they go with it, so that the new database does not take them up.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        const QString from = path_ + QLatin1String(journal);
        if (QFileInfo::exists(from))
            QFile::rename(from, target + QLatin1String(journal));
    }
    setAside_ = target;
    qCWarning(lcList) << "catalogue:" << path_ << why << "- moved aside to" << target << "and made anew";
    return true;
}

// Busy or locked: the operation is skipped and the database is kept. Damage or a non-database: the
// file is set aside and opened anew; if either step fails the catalogue is off.
void Catalogue::Failed(int code, const char* what)
{
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        qCInfo(lcList) << "catalogue:" << what << "skipped, another process holds the database";
        return;
    }
    qCWarning(lcList) << "catalogue:" << what << "failed:" << sqlite3_errstr(code);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        Close();
        if (!SetAside("is damaged") || !OpenAt(false))
            Close();
    }
}

// A negative key size is never looked up or stored. Any mismatch of size, modification time,
// thresholds or blob shape returns null, and the file is read again.
std::shared_ptr<const RecordingSummary> Catalogue::Find(const RecordingFileKey& key, const EventThresholds& thresholds)
{
    if (!db_ || key.size < 0)
        return nullptr;
    const QByteArray path = Utf8(key.path);
    // The reset clears any earlier step; the bound path lives until the final reset.
    sqlite3_reset(find_);
    sqlite3_bind_text(find_, 1, path.constData(), int(path.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(find_);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(find_);
        if (rc != SQLITE_DONE)
            Failed(rc, "reading a file's row");
        return nullptr;
    }
    sqlite3_stmt* s = find_;
    std::shared_ptr<const RecordingSummary> found;
    const unsigned char* positions = nullptr;
    const unsigned char* events = nullptr;
    std::size_t seconds = 0, eventCount = 0;
    // Thresholds are compared with exact double equality, so any change to them misses every row
    // stored with the old values.
    if (sqlite3_column_int64(s, 0) == key.size && sqlite3_column_int64(s, 1) == key.modifiedMs &&
        sqlite3_column_double(s, 2) == thresholds.magnitude && sqlite3_column_double(s, 3) == thresholds.change &&
        ReadBlob(s, 10, positions, seconds) && ReadBlob(s, 11, events, eventCount)) {
        auto summary = std::make_shared<RecordingSummary>();
        summary->readable = sqlite3_column_int(s, 4) != 0;
        summary->durationSeconds = sqlite3_column_int64(s, 5);
        const auto* family = reinterpret_cast<const char*>(sqlite3_column_text(s, 6));
        summary->family = family ? FamilyNamed(family) : GpsFamily::None;
        // A negative stored count is clamped to 0 before the conversion to size_t.
        summary->fixes = std::size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(s, 7)));
        summary->videoTracks = sqlite3_column_int(s, 8);
        summary->topSpeed = sqlite3_column_int(s, 9);
        summary->positions.reserve(seconds);
        for (std::size_t k = 0; k < seconds; ++k) {
            const double lat = qFromLittleEndian<double>(positions + 16 * k);
            const double lon = qFromLittleEndian<double>(positions + 16 * k + 8);
            // NaN from PositionsBlob fails isfinite and becomes std::nullopt again.
            if (std::isfinite(lat) && std::isfinite(lon))
                summary->positions.push_back(LatLon{lat, lon});
            else
                summary->positions.push_back(std::nullopt);
        }
        summary->events.reserve(eventCount);
        for (std::size_t k = 0; k < eventCount; ++k)
            summary->events.push_back(GEvent{qFromLittleEndian<std::int32_t>(events + 16 * k),
                                             qFromLittleEndian<std::int32_t>(events + 16 * k + 4),
                                             qFromLittleEndian<double>(events + 16 * k + 8)});
        // The line text is not stored; it is rebuilt from the positions on each hit.
        summary->lineText = TripLineText(summary->positions);
        found = std::move(summary);
    }
    // The reset ends the read so that the statement does not hold the database between calls.
    sqlite3_reset(find_);
    return found;
}

void Catalogue::Store(const RecordingFileKey& key, const EventThresholds& thresholds, const RecordingSummary& summary)
{
    // Rows longer than kMaxSeconds are not stored, because ReadBlob would reject them on reading.
    if (!db_ || key.size < 0 || summary.positions.size() > kMaxSeconds || summary.events.size() > kMaxSeconds)
        return;
    // Kept in memory and written in one short transaction: the database is not held while files
    // are read, so another player or command can write meanwhile.
    Row row;
    row.path = Utf8(key.path);
    row.folder = Utf8(FolderOf(key.path));
    row.size = key.size;
    row.modifiedMs = key.modifiedMs;
    row.thresholds = thresholds;
    row.readable = summary.readable;
    row.durationSeconds = summary.durationSeconds;
    // The family name is a static string, which allows binding it later with SQLITE_STATIC.
    row.family = GpsFamilyName(summary.family);
    row.fixes = std::int64_t(summary.fixes);
    row.videoTracks = summary.videoTracks;
    row.topSpeed = summary.topSpeed;
    row.positions = PositionsBlob(summary.positions);
    row.events = EventsBlob(summary.events);
    pending_.push_back(std::move(row));
    // Every 256 queued rows are written at once, so a long scan does not keep everything in
    // memory.
    if (pending_.size() >= kRowsPerTransaction)
        Flush();
}

void Catalogue::Flush()
{
    if (!db_ || pending_.empty())
        return;
    // pending_ is emptied before writing, and the clear is needed because a moved-from vector has
    // unspecified contents. Rows of a failed write are therefore dropped and are read again on the
    // next scan.
    const std::vector<Row> rows = std::move(pending_);
    pending_.clear();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Failed(rc, "writing the rows");  // read again next time
        return;
    }
    for (const Row& row : rows) {
        sqlite3_stmt* s = store_;
        sqlite3_reset(s);
        // SQLITE_STATIC is used because rows outlives each step and reset in this loop.
        sqlite3_bind_text(s, 1, row.path.constData(), int(row.path.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, row.folder.constData(), int(row.folder.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, row.size);
        sqlite3_bind_int64(s, 4, row.modifiedMs);
        sqlite3_bind_double(s, 5, row.thresholds.magnitude);
        sqlite3_bind_double(s, 6, row.thresholds.change);
        sqlite3_bind_int(s, 7, row.readable ? 1 : 0);
        sqlite3_bind_int64(s, 8, row.durationSeconds);
        sqlite3_bind_text(s, 9, row.family, -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 10, row.fixes);
        sqlite3_bind_int(s, 11, row.videoTracks);
        sqlite3_bind_int(s, 12, row.topSpeed);
        sqlite3_bind_blob(s, 13, row.positions.constData(), int(row.positions.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 14, row.events.constData(), int(row.events.size()), SQLITE_STATIC);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        // The loop stops at the first row that fails; rc then is not SQLITE_DONE, so the whole
        // batch is rolled back.
        if (rc != SQLITE_DONE)
            break;
    }
    // A COMMIT that succeeds turns rc into SQLITE_OK, which is the only value that avoids the
    // rollback below.
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Failed(rc, "writing the rows");
        return;
    }
    qCDebug(lcList) << "catalogue: wrote" << rows.size() << "files";
}

void Catalogue::DropVanished(const std::vector<QString>& seenPaths)
{
    if (!db_)
        return;
    Flush();
    std::map<QString, QSet<QString>> folders;
    for (const QString& path : seenPaths)
        folders[FolderOf(path)].insert(path);
    std::vector<QByteArray> gone;
    for (const auto& [folder, seen] : folders) {
        const QByteArray name = Utf8(folder);
        sqlite3_reset(inFolder_);
        sqlite3_bind_text(inFolder_, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(inFolder_)) == SQLITE_ROW) {
            const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(inFolder_, 0)));
            // A row is dropped only when the listing missed the file and it also no longer exists
            // on disk.
            if (!seen.contains(path) && !QFileInfo::exists(path))
                gone.push_back(Utf8(path));
        }
        sqlite3_reset(inFolder_);
        if (rc != SQLITE_DONE) {
            Failed(rc, "listing a folder's rows");
            return;
        }
    }
    if (gone.empty())
        return;
    if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        Failed(rc, "dropping vanished files");
        return;
    }
    for (const QByteArray& path : gone) {
        sqlite3_reset(drop_);
        sqlite3_bind_text(drop_, 1, path.constData(), int(path.size()), SQLITE_STATIC);
        // The step's result is not checked; the COMMIT decides whether the deletes stay.
        sqlite3_step(drop_);
        sqlite3_reset(drop_);
    }
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Failed(rc, "dropping vanished files");
        return;
    }
    qCInfo(lcList) << "catalogue: dropped" << gone.size() << "files that are gone";
}

// Called only from OpenAt past kManyFiles rows. Errors here are not reported and leave the rows in
// place. A folder counts as gone when it is not a directory now, for example on a card that is
// taken out.
void Catalogue::DropGoneFolders()
{
    std::vector<QByteArray> gone;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT DISTINCT folder FROM recording", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QByteArray folder(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            if (!QFileInfo(QString::fromUtf8(folder)).isDir())
                gone.push_back(folder);
        }
    }
    sqlite3_finalize(s);
    // Without gone folders, or without the write lock, nothing is deleted.
    if (gone.empty() || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    if (sqlite3_prepare_v2(db_, "DELETE FROM recording WHERE folder = ?", -1, &s, nullptr) == SQLITE_OK) {
        for (const QByteArray& folder : gone) {
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, folder.constData(), int(folder.size()), SQLITE_STATIC);
            sqlite3_step(s);
        }
    }
    sqlite3_finalize(s);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    qCInfo(lcList) << "catalogue: dropped the files of" << gone.size() << "folders that are gone";
}

// -1 both when the catalogue is off and when the count query fails.
std::int64_t Catalogue::Count()
{
    if (!db_)
        return -1;
    sqlite3_stmt* s = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM recording", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        count = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return count;
}
