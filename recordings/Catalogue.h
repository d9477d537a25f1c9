#pragma once
// The catalogue: what the trip scan read of each recording file, kept on disk (an SQLite database
// in the user's cache folder) so that a folder read once is grouped again at the next start
// without opening its files. A row holds one file's summary under its path, size and modification
// time, and the event thresholds its events were found with; a file that changed is read again,
// one that vanished is dropped when its folder is scanned, and past 100,000 files the files of
// folders that are gone are dropped at opening.
//
// The catalogue is only a cache: a database that is damaged, foreign (another program's, or of
// another schema), read-only or locked by another process for too long is renamed aside (never
// deleted) and a new one made; where none can be made, the catalogue is off and every call does
// nothing. It is used from one thread at a time; the window's scanner opens it on its worker.

#include "recordings/Trips.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Catalogue {
public:
    /// The catalogue file: $XDG_CACHE_HOME/Vindrel/catalogue.sqlite, else
    /// $HOME/.cache/Vindrel/catalogue.sqlite; empty when neither names an absolute folder.
    static QString DefaultPath();

    /// Opens (or makes) the catalogue at path, making its folder. An empty path, or one where no
    /// database can be made, gives a catalogue that is off.
    explicit Catalogue(const QString& path);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    const QString& Path() const { return path_; }
    /// Where a database that could not be used was renamed to on opening; empty when none was.
    const QString& SetAsidePath() const { return setAside_; }

    /// The summary kept for the file as key describes it now, found with these thresholds; null
    /// when there is none, or the file or the thresholds have changed since.
    std::shared_ptr<const RecordingSummary> Find(const RecordingFileKey& key, const EventThresholds& thresholds);
    /// Keeps the summary for the file; written out by Flush (or every few hundred files), in a
    /// transaction of its own.
    void Store(const RecordingFileKey& key, const EventThresholds& thresholds, const RecordingSummary& summary);
    /// Writes out what Store kept.
    void Flush();
    /// Drops the rows of files in the folders of seenPaths that are not among them and no longer
    /// exist on disk.
    void DropVanished(const std::vector<QString>& seenPaths);
    /// How many files the catalogue holds; -1 when it is off.
    std::int64_t Count();

private:
    bool OpenAt(bool allowSetAside);
    bool Prepare();
    void Close();
    /// Renames the database (and its journal files) aside; false when it cannot be moved.
    bool SetAside(const char* why);
    /// Drops the rows of every folder that is not there any more.
    void DropGoneFolders();
    /// An error of the database while in use: the rows are not trusted any more.
    void Failed(int code, const char* what);

    QString path_;
    QString setAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* store_ = nullptr;
    sqlite3_stmt* inFolder_ = nullptr;
    sqlite3_stmt* drop_ = nullptr;
    struct Row {
        QByteArray path, folder;
        std::int64_t size = 0, modifiedMs = 0;
        EventThresholds thresholds;
        bool readable = false;
        std::int64_t durationSeconds = 0;
        const char* family = "none";  // a name of the family table, static
        std::int64_t fixes = 0;
        int videoTracks = 0;
        std::int32_t topSpeed = 0;
        QByteArray positions, events;
    };
    std::vector<Row> pending_;  // stored, not yet written
};
