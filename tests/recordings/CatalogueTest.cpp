// The catalogue on disk: what a scan takes from it and what it reads again, and databases that
// cannot be used. Summaries are planted with values no file gives (a top speed of 70 km/h and up
// on files that are no movies), so a summary that comes back with them came from the catalogue.

#include "recordings/Catalogue.h"
#include "recordings/ChannelSets.h"
#include "recordings/TripScanner.h"

#include "TestFiles.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

RecordingSummary Planted(int topSpeed)
{
    RecordingSummary s;
    s.readable = true;
    s.durationSeconds = 3;
    s.positions = {std::nullopt, LatLon{22.5, 113.9}, LatLon{-33.25, -70.125}};
    s.lineText = TripLineText(s.positions);
    s.events = {GEvent{1, 2, 0.4375}};
    s.family = GpsFamily::Native;
    s.fixes = 2;
    s.videoTracks = 2;
    s.topSpeed = topSpeed;
    return s;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

TEST(Catalogue, AScanTakesUnchangedFilesAndReadsChangedAndNewOnes)
{
    TestFolder folder;
    const QString db = folder.Path(QStringLiteral("cache/Vindrel/catalogue.sqlite"));
    const QString a = folder.Write(QStringLiteral("card/AMBA0001.MOV"), TenOClock, "unchanged");
    const QString b = folder.Write(QStringLiteral("card/AMBA0002.MOV"), TenOClock + 60, "to be changed");
    const QString c = folder.Write(QStringLiteral("card/AMBA0003.MOV"), TenOClock + 120, "to be removed");
    const EventThresholds thresholds;
    {
        Catalogue catalogue(db);
        ASSERT_TRUE(catalogue.IsOpen());
        for (const auto& [path, speed] : {std::pair{a, 70}, std::pair{b, 71}, std::pair{c, 72}})
            catalogue.Store(FileKeyOf(path), thresholds, Planted(speed));
    }
    // Same size, another time; a file gone; a file new since.
    folder.Write(QStringLiteral("card/AMBA0002.MOV"), TenOClock + 61, "to be CHANGED");
    ASSERT_TRUE(QFile::remove(c));
    const QString d = folder.Write(QStringLiteral("card/AMBA0004.MOV"), TenOClock + 180, "new");

    Catalogue catalogue(db);  // the next start
    ScanServices services;
    services.catalogue = &catalogue;
    const std::optional<TripScan> scan = ScanTrips(GroupChannelSets({a, b, d}), TripSettings{}, services);
    ASSERT_TRUE(scan);
    for (std::size_t i : {1, 2}) {  // read again: no top speed, no movie
        EXPECT_EQ(scan->summaries[i]->topSpeed, 0) << i;
        EXPECT_FALSE(scan->summaries[i]->readable) << i;
    }
    // The unchanged one: every field back as it was stored; the line text (made anew) has the
    // two positions to six decimals and leaves out the second without one.
    const RecordingSummary& got = *scan->summaries[0];
    const RecordingSummary want = Planted(70);
    EXPECT_EQ(std::tie(got.topSpeed, got.readable, got.durationSeconds, got.family, got.fixes, got.videoTracks),
              std::tie(want.topSpeed, want.readable, want.durationSeconds, want.family, want.fixes, want.videoTracks));
    EXPECT_EQ(got.positions.size(), 3u);
    EXPECT_EQ(got.lineText, QStringLiteral("[113.900000,22.500000],[-70.125000,-33.250000]"));
    EXPECT_EQ(got.events, want.events);
    // The removed file's row is dropped, the read ones kept for the start after.
    EXPECT_EQ(catalogue.Count(), 3);
    for (const QString& path : {a, b, d})
        EXPECT_TRUE(catalogue.Find(FileKeyOf(path), thresholds)) << qPrintable(path);
    // Events found with other thresholds are not the ones asked for.
    EXPECT_FALSE(catalogue.Find(FileKeyOf(a), EventThresholds{0.5, 1.0}));
}

TEST(Catalogue, ADatabaseThatCannotBeUsedIsSetAsideAndMadeAnew)
{
    TestFolder folder;
    const QByteArray garbage = QByteArray("this is no database\n").repeated(400);
    // Another process that holds the database and does not let go.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> holder(nullptr, sqlite3_close);
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
    } cases[] = {
        {"not a database", [&](const QString& path) { folder.Write(QFileInfo(path).fileName(), 0, garbage); }},
        {"another program's database",
         [&](const QString& path) { Exec(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"); }},
        {"damaged pages",
         [&](const QString& path) {
             {
                 Catalogue catalogue(path);
                 for (int i = 0; i < 300; ++i)
                     catalogue.Store(RecordingFileKey{QStringLiteral("/card/%1.MOV").arg(i), 9, 9}, {}, Planted(70));
             }
             Exec(path, "PRAGMA journal_mode = DELETE");  // the rows in the file itself
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_GT(f.size(), 3 * 4096);
             f.seek(4096);  // the second page's header
             f.write(garbage.left(2000));
         }},
        {"locked",
         [&](const QString& path) {
             Catalogue{path};
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             holder.reset(db);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Path(QStringLiteral("%1.sqlite").arg(c.name).replace(u' ', u'-'));
        c.make(path);
        const QByteArray before = ReadAll(path);

        Catalogue catalogue(path);
        ASSERT_TRUE(catalogue.IsOpen());
        ASSERT_FALSE(catalogue.SetAsidePath().isEmpty());
        EXPECT_EQ(ReadAll(catalogue.SetAsidePath()), before);  // kept as it was, not deleted
        EXPECT_EQ(catalogue.Count(), 0);
        const RecordingFileKey key{QStringLiteral("/card/AMBA0001.MOV"), 10, 20};
        catalogue.Store(key, {}, Planted(80));
        catalogue.Flush();
        const auto found = catalogue.Find(key, {});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->topSpeed, 80);
        holder.reset();
    }
}

TEST(Catalogue, WithoutACacheFolderTheScanStillWorks)
{
    TestFolder folder;
    const QString file = folder.Write(QStringLiteral("A.MOV"), TenOClock, "no movie");
    const QString blocked = folder.Write(QStringLiteral("home"), TenOClock, "a file where a folder should be");
    for (const QString& path : {QString(), blocked + QStringLiteral("/.cache/Vindrel/catalogue.sqlite")}) {
        Catalogue catalogue(path);
        EXPECT_FALSE(catalogue.IsOpen()) << qPrintable(path);
        catalogue.Store(FileKeyOf(file), {}, Planted(70));
        EXPECT_FALSE(catalogue.Find(FileKeyOf(file), {}));
        ScanServices services;
        services.catalogue = &catalogue;
        const std::optional<TripScan> scan = ScanTrips(GroupChannelSets({file}), TripSettings{}, services);
        ASSERT_TRUE(scan);
        EXPECT_EQ(scan->trips, std::vector<int>{1});
    }

    // The XDG rule: a relative XDG_CACHE_HOME does not count; no HOME either, no folder.
    const QByteArray home = qgetenv("HOME"), cache = qgetenv("XDG_CACHE_HOME");
    const struct {
        const char* home;
        const char* cache;
        QString want;
    } env[] = {
        {"/home/u", "/var/cache/u", QStringLiteral("/var/cache/u/Vindrel/catalogue.sqlite")},
        {"/home/u", "relative", QStringLiteral("/home/u/.cache/Vindrel/catalogue.sqlite")},
        {"", "", QString()},
    };
    for (const auto& e : env) {
        qputenv("HOME", e.home);
        qputenv("XDG_CACHE_HOME", e.cache);
        EXPECT_EQ(Catalogue::DefaultPath(), e.want) << e.home << ' ' << e.cache;
    }
    qputenv("HOME", home);
    qputenv("XDG_CACHE_HOME", cache);
}
