/*
 * Tests the sort of recordings by file write time, and the list command built on it.
 * SortRecordingsByTime is checked against LiteralSortByTime, a bubble sort that reads times
 * through a FileTimeReader. Both must give the same order and the same date texts. When a time
 * can't be read, both must stop at the same point and leave the later entries untouched. Date
 * texts are in local time, with seconds in a longer list and without them for a single entry.
 * RunListCommand is checked for its tab-separated lines, and for status 1 with a message when the
 * folder can't be read.
 */
#include "LiteralSort.h"
#include "TestFiles.h"

#include "recordings/ListCommand.h"
#include "recordings/RecordingDates.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHash>

#include <cstdlib>
#include <ctime>
#include <random>

namespace {

std::vector<QString> Paths(const std::vector<RecordingEntry>& entries)
{
    std::vector<QString> paths;
    for (const RecordingEntry& e : entries)
        paths.push_back(e.filePath);
    return paths;
}

std::vector<QString> Texts(const std::vector<RecordingEntry>& entries)
{
    std::vector<QString> texts;
    for (const RecordingEntry& e : entries)
        texts.push_back(e.dateText);
    return texts;
}

// Each entry starts with an empty date text and GpsPresent, so any text seen after a sort was
// written by the sort itself.
std::vector<RecordingEntry> Entries(const std::vector<QString>& paths)
{
    std::vector<RecordingEntry> entries;
    for (const QString& p : paths)
        entries.push_back(RecordingEntry{p, QString(), GpsPresent});
    return entries;
}

}  // namespace

TEST(SortRecordingsByTime, OrdersByFileTimeWithSecondsAndSingleEntryWithout)
{
    TestFolder folder;
    const QString a = folder.Write("A.MOV", TenOClock + 2);
    const QString b = folder.Write("B.MOV", TenOClock + 1);
    const QString c = folder.Write("C.MOV", TenOClock + 3);
    std::vector<RecordingEntry> list = Entries({a, b, c});
    SortRecordingsByTime(list);
    // Write times +2, +1 and +3 give the order b, a, c; with three entries each date text keeps
    // its seconds.
    EXPECT_EQ(Paths(list), (std::vector<QString>{b, a, c}));
    EXPECT_EQ(Texts(list), (std::vector<QString>{"2014-05-06-10:00:01", "2014-05-06-10:00:02", "2014-05-06-10:00:03"}));

    std::vector<RecordingEntry> single = Entries({c});
    SortRecordingsByTime(single);
    // A lone entry gets its text cut at the minute: TenOClock + 3 shows as 10:00, not 10:00:03.
    EXPECT_EQ(single[0].dateText, "2014-05-06-10:00");
}

TEST(SortRecordingsByTime, EqualSecondsKeepListOrderEvenWithDifferentFractions)
{
    TestFolder folder;
    // Written with time 0, then given fractional times by utimensat below.
    const QString late = folder.Write("late.mov", 0);
    const QString early = folder.Write("early.mov", 0);
    const QString first = folder.Write("first.mov", TenOClock - 60);
    // Same whole second; the fraction must not decide.
    const timespec lateTimes[2] = {{TenOClock, 900000000}, {TenOClock, 900000000}};
    const timespec earlyTimes[2] = {{TenOClock, 100000000}, {TenOClock, 100000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(late).constData(), lateTimes, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(early).constData(), earlyTimes, 0), 0);

    std::vector<RecordingEntry> list = Entries({late, early, first});
    SortRecordingsByTime(list);
    // late (.9 s) stays ahead of early (.1 s) because only whole seconds are compared and equal
    // keys keep their list order; first, a minute earlier, goes to the front.
    EXPECT_EQ(Paths(list), (std::vector<QString>{first, late, early}));
}

TEST(SortRecordingsByTime, FileGoneBeforeTheSortStopsItWhereTheBubbleSortStops)
{
    TestFolder folder;
    const QString t5 = folder.Write("t5.mov", TenOClock + 5);
    const QString t3 = folder.Write("t3.mov", TenOClock + 3);
    const QString t4 = folder.Write("t4.mov", TenOClock + 4);
    const QString gone = folder.Write("gone.mov", TenOClock + 2);
    const QString t1 = folder.Write("t1.mov", TenOClock + 1);
    std::vector<RecordingEntry> list = Entries({t5, t3, t4, gone, t1});
    // Marking every text shows which entries the sort reached before it stopped.
    for (RecordingEntry& e : list)
        e.dateText = "old";
    std::vector<RecordingEntry> literal = list;
    // The file is removed after the copy, so the entry at index 3 is unreadable for both sorts.
    ASSERT_TRUE(QFile::remove(gone));

    SortRecordingsByTime(list);
    LiteralSortByTime(literal, FileWriteTime);

    // By hand: the first pass moves 5 past 3 and 4, then fails on the missing file.
    EXPECT_EQ(Paths(list), (std::vector<QString>{t3, t4, t5, gone, t1}));
    EXPECT_EQ(Texts(list), (std::vector<QString>{"2014-05-06-10:00:03", "2014-05-06-10:00:04", "2014-05-06-10:00:05",
                                                 "old", "old"}));
    // Whole entries, paths and texts alike, must match what the literal bubble sort leaves.
    EXPECT_EQ(list, literal);

    // A missing first entry stops the sort before anything changes.
    std::vector<RecordingEntry> front = Entries({gone, t5, t3});
    SortRecordingsByTime(front);
    // Nothing moved and no text was written: the empty date texts from Entries are still there.
    EXPECT_EQ(front, Entries({gone, t5, t3}));
}

TEST(SortRecordingsByTime, DateTextIsLocalTime)
{
    TestFolder folder;
    const QString a = folder.Write("a.mov", TenOClock + 7);
    const QString b = folder.Write("b.mov", TenOClock + 8);
    std::vector<RecordingEntry> list = Entries({b, a});
    ::setenv("TZ", "XYZ-3", 1);  // three hours east of UTC
    ::tzset();
    // The zone is set back to UTC right after the sort and before any check, so a failed
    // expectation cannot leave later tests in the shifted zone.
    SortRecordingsByTime(list);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Write times 10:00:07 and 10:00:08 read as 13:00:07 and 13:00:08 in a zone three hours ahead.
    EXPECT_EQ(Texts(list), (std::vector<QString>{"2014-05-06-13:00:07", "2014-05-06-13:00:08"}));
}

TEST(FileWriteTime, ReportsMissingFilesAndOddPaths)
{
    TestFolder folder;
    const QString here = folder.Write("here.mov", TenOClock);
    const FileTime time = FileWriteTime(here);
    // result 0 marks success, and seconds holds the write time exactly as set.
    EXPECT_EQ(time.result, 0);
    EXPECT_EQ(time.seconds, TenOClock);
    EXPECT_EQ(FileWriteTime(folder.Path("missing.mov")).result, -1);
    // A missing file and an empty path both give result -1.
    EXPECT_EQ(FileWriteTime(QString()).result, -1);
    // A NUL must not cut the name down to an existing file.
    EXPECT_EQ(FileWriteTime(here + QChar(u'\0') + "x").result, -1);
}

// Many random lists, with many equal times and sometimes one unreadable entry, against the
// literal bubble sort: same order, same texts, same stop point; each file read at most once.
TEST(SortRecordingsByTime, RandomListsMatchTheLiteralBubbleSort)
{
    std::mt19937 random(20140506);
    // The fixed seed makes every round repeatable, and the round number is printed on failure.
    for (int round = 0; round < 1000; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 24)(random);
        QHash<QString, FileTime> times;
        std::vector<RecordingEntry> list;
        const int spread = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < n; ++i) {
            const QString path = QString("/card/%1.MOV").arg(i);
            FileTime t;
            t.result = 0;
            // Times are TenOClock plus a multiple of 61 seconds, with at most spread + 1 distinct
            // values, so small spreads make many ties; k = 2 adds 122 seconds and moves both
            // minute and second, to 10:02:02.
            t.seconds = TenOClock + std::uniform_int_distribution<int>(0, spread)(random) * 61;
            const std::time_t s = static_cast<std::time_t>(t.seconds);
            std::tm tm{};
            gmtime_r(&s, &tm);
            // The local fields come from gmtime_r, but both sorts read the same fake values, so
            // the test machine's zone does not affect the comparison.
            t.local = LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
            times[path] = t;
            // Mixed starting texts and GPS statuses (cast from 0, 1, 2) check that every field is
            // carried along exactly as the literal sort carries it.
            list.push_back(RecordingEntry{path, i % 3 == 0 ? "old" : "", static_cast<GpsStatus>(i % 3)});
        }
        // In about half the rounds one existing path gets result -1 or -2, so both failure codes
        // must stop both sorts at the same place.
        if (n > 0 && random() % 2 == 0) {
            const QString bad = QString("/card/%1.MOV").arg(random() % n);
            times[bad].result = random() % 2 == 0 ? -1 : -2;
        }

        QHash<QString, int> reads;
        // Only the sort under test gets the counting reader, and it must read each path at most
        // once; the literal sort's reads are not counted.
        const FileTimeReader counting = [&](const QString& p) {
            ++reads[p];
            return times.value(p);
        };
        const FileTimeReader plain = [&](const QString& p) { return times.value(p); };
        std::vector<RecordingEntry> literal = list;
        SortRecordingsByTime(list, counting);
        LiteralSortByTime(literal, plain);
        ASSERT_EQ(list, literal) << "round " << round;
        for (int count : reads)
            ASSERT_LE(count, 1);
    }
}

TEST(ListCommand, PrintsDateGpsRatingPathTripAndChannelsInListOrder)
{
    TestFolder folder;
    // Recordings two folders deep, so that the log "two levels up" lies inside the test folder.
    const QString present = folder.Write("DCIM/100MEDIA/clip.mov", TenOClock + 20);
    // Lines starting with A in the log beside clip.mov give it GpsPresent.
    folder.Write("DCIM/100MEDIA/gpsclip.log", 0, "A,1\nA,2\nV,3\n");
    const QString noInfo = folder.Write("DCIM/100MEDIA/other.MP4", TenOClock + 10);
    // Five V lines before the only A still give NoGpsInfo for other.MP4.
    folder.Write("DCIM/100MEDIA/gpsother.log", 0, "V\nV\nV\nV\nV\nA\n");
    // No log exists for this file, so it gets NoGpsFile; its accented name with a space checks
    // that the output is written as UTF-8.
    const QString noFile = folder.Write("DCIM/100MEDIA/\u00e9t\u00e9 1.MOV", TenOClock + 30);
    // A .txt file is not listed.
    folder.Write("DCIM/100MEDIA/notes.txt", TenOClock);

    QByteArray outBytes;
    QBuffer outBuffer(&outBytes);
    outBuffer.open(QIODevice::WriteOnly);
    QString errText;
    QTextStream out(&outBuffer);
    QTextStream err(&errText);
    EXPECT_EQ(RunListCommand(folder.Path("DCIM/100MEDIA"), out, err), 0);
    // Files ten seconds apart with no movie in them: one trip, each a front channel of its own.
    const QString expected = "2014-05-06-10:00:10\tNoGpsInfo\t" + noInfo + "\t1\tF\n2014-05-06-10:00:20\tGpsPresent\t" +
                             present + "\t1\tF\n2014-05-06-10:00:30\tNoGpsFile\t" + noFile + "\t1\tF\n";
    // Lines follow write time (+10, +20, +30), not name order, and are compared byte for byte.
    EXPECT_EQ(outBytes, expected.toUtf8());
    EXPECT_TRUE(errText.isEmpty());
}

TEST(ListCommand, FolderThatCannotBeReadGivesStatusOneAndAMessage)
{
    TestFolder folder;
    const QString file = folder.Write("plain.mov", TenOClock);
    // A missing folder and a path to a plain file must fail the same way.
    for (const QString& dir : {folder.Path("missing"), file}) {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        EXPECT_EQ(RunListCommand(dir, out, err), 1);
        EXPECT_TRUE(outText.isEmpty());
        // The message names the path that could not be read.
        EXPECT_TRUE(errText.contains(dir)) << errText.toStdString();
    }
}
