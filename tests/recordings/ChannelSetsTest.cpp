// Channel sets: names of the cameras' schemes that pair and decoys that must not, written by hand.

#include "TestFiles.h"

#include "recordings/ChannelSets.h"
#include "recordings/RecordingDates.h"
#include "recordings/RecordingList.h"
#include "tests/support/MovieWriter.h"

#include <gtest/gtest.h>

namespace {

// The sets as their letters, one set after another, each with its main file's name.
QString Sets(const std::vector<RecordingEntry>& sets)
{
    QStringList out;
    for (const RecordingEntry& set : sets)
        out << ChannelLetters(set) + u' ' + set.filePath.mid(set.filePath.lastIndexOf(u'/') + 1);
    return out.join(QStringLiteral(" | "));
}

}  // namespace

TEST(ChannelSets, NamesThatPairAndNamesThatMustNot)
{
    // Files in /c/, and the sets they make; "<" stands for the main file when it is the first file.
    const std::pair<QStringList, QString> cases[] = {
        {{"2026_0314_083000_0012R.MP4", "2026_0314_083000_0012F.MP4"}, "F,R 2026_0314_083000_0012F.MP4"},
        {{"2026_0314_083000_0012PF.MP4", "2026_0314_083000_0012PR.MP4"}, "F,R <"},
        {{"REC_2026_03_14_08_30_00_R.MP4", "REC_2026_03_14_08_30_00_F.MP4"}, "F,R REC_2026_03_14_08_30_00_F.MP4"},
        {{"20260314_083000_NI.mp4", "20260314_083000_NF.mp4", "20260314_083000_NR.mp4"},
         "F,R,I 20260314_083000_NF.mp4"},
        {{"20260314_083000_NI.mp4", "20260314_083000_NR.mp4"}, "R,I 20260314_083000_NR.mp4"},
        {{"NO20260314-083000-000123F.MP4", "NO20260314-083000-000123I.MP4", "NO20260314-083000-000123B.MP4"},
         "F,B,I <"},
        {{"Normal/Front/NO20260314-083000-000123F.MP4", "Normal/Back/NO20260314-083000-000123B.MP4"}, "F,B <"},
        {{"front/20260314_083000.MP4", "REAR/20260314_083000.MP4", "Inside/20260314_083000.MP4"}, "F,R,I <"},
        // A name without a letter is the front; one letter claimed twice: the first file keeps it.
        {{"X_0012.MP4", "X_0012F.MP4", "X_0012R.MP4"}, "F,R < | F X_0012F.MP4"},
    };
    // Each a set of its own: another time, sequence number, mode, folder, channel folder or
    // extension than the first; letters that are part of a name; a mode or separator after no number.
    const QStringList apart =
        QStringLiteral(
            "2026_0314_083000_0012F.MP4 2026_0314_083100_0012R.MP4 2026_0314_083000_0013R.MP4 "
            "2026_0314_083000_0012PR.MP4 b/2026_0314_083000_0012R.MP4 Rear/2026_0314_083000_0012.MP4 "
            "2026_0314_083000_0012R.mp4 20260314_083000_NF.mp4 20260314_083000_ER.mp4 "
            "Event/Back/NO20260314-083000-000123B.MP4 Normal/Front/NO20260314-083000-000123F.MP4 "
            "2026_0314_083000_CAR.MP4 2026_0314_083000_CAB.MP4 REC_F.MP4 REC_R.MP4 DRIVE_NF.MP4 DRIVE_NR.MP4")
            .split(u' ');
    const auto group = [](const QStringList& files) {
        std::vector<QString> paths;
        for (const QString& file : files)
            paths.push_back("/c/" + file);
        return GroupChannelSets(paths);
    };
    for (const auto& [files, want] : cases) {
        const QString first = files.front().mid(files.front().lastIndexOf(u'/') + 1);
        EXPECT_EQ(Sets(group(files)), QString(want).replace(u'<', first)) << files.join(' ').toStdString();
    }
    EXPECT_EQ(group(apart).size(), std::size_t(apart.size())) << Sets(group(apart)).toStdString();
}

TEST(ChannelSets, AFolderOrAnyFileOfASetBringsTheWholeSetAndItsGps)
{
    TestFolder card;
    const QString moment = QStringLiteral("Normal/%1/NO20260314-083000-000123%2.MP4");
    const QString front = card.Write(moment.arg("Front", "F"), TenOClock);
    const QString back = card.Write(moment.arg("Back", "B"), TenOClock - 1);
    card.Write(moment.arg("Interior", "I"), TenOClock - 1);
    card.Write("Normal/Front/NO20260314-083100-000124F.MP4", TenOClock + 60);
    const auto scan = [&](const QString& folder) {
        std::vector<RecordingEntry> found;
        EXPECT_TRUE(ScanFolder(card.Path(folder), found));
        SortRecordingsByTime(found);
        return Sets(found);
    };
    const QString whole = QStringLiteral("F,B,I NO20260314-083000-000123F.MP4");
    EXPECT_EQ(scan("Normal"), whole + " | F NO20260314-083100-000124F.MP4");
    EXPECT_EQ(scan("Normal/Back"), whole);
    EXPECT_EQ(Sets(SetsOfFiles({card.Path("Normal/gone.MP4"), back, front})), "F gone.MP4 | " + whole);

    // GPS in the rear file only (the worked record: 2235.0897 N is 22.584828 degrees).
    using namespace moviewriter;
    const auto movie = [&](const char* name, const char* text) {
        EXPECT_TRUE(
            WriteFile(card.Path(name).toStdString(), WriteMovie(DashCamMovie({TextPayload(text), TextPayload(text)}))));
        return card.Path(name);
    };
    const QString noGps = movie("X_0001F.MOV", "no record");
    const QString gps = movie("X_0001R.MOV", "A,1,2,2235.0897,N,11355.3174,E,37.6,0.01,-0.02,0.98;");
    int channel = -2;
    const RecordingFileTracks read = ReadSetTracks(GroupChannelSets({gps, noGps}).front(), &channel);
    EXPECT_EQ(channel, 1);
    ASSERT_FALSE(read.tracks.gpsTrack.empty());
    EXPECT_EQ(read.tracks.gpsTrack[0].latitude, QStringLiteral("22.584828"));
}
