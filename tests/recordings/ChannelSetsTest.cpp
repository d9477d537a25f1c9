// Channel sets by name and folder: names of the cameras' schemes that pair, and decoys that must
// not. The expected sets are written by hand from the schemes.

#include "TestFiles.h"

#include "recordings/ChannelSets.h"
#include "recordings/RecordingDates.h"
#include "recordings/RecordingList.h"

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
        {{"20260314083000_000123F.MP4", "20260314083000_000123R.MP4"}, "F,R <"},
        {{"2026_0314_083000_0012PF.MP4", "2026_0314_083000_0012PR.MP4"}, "F,R <"},
        {{"REC_2026_03_14_08_30_00_R.MP4", "REC_2026_03_14_08_30_00_F.MP4"}, "F,R REC_2026_03_14_08_30_00_F.MP4"},
        {{"20260314_083000_NI.mp4", "20260314_083000_NF.mp4", "20260314_083000_NR.mp4"},
         "F,R,I 20260314_083000_NF.mp4"},
        {{"20260314_083000_NI.mp4", "20260314_083000_NR.mp4"}, "R,I 20260314_083000_NR.mp4"},
        {{"NO20260314-083000-000123F.MP4", "NO20260314-083000-000123I.MP4", "NO20260314-083000-000123B.MP4"},
         "F,B,I <"},
        {{"Normal/Front/NO20260314-083000-000123F.MP4", "Normal/Back/NO20260314-083000-000123B.MP4"}, "F,B <"},
        {{"front/20260314_083000.MP4", "REAR/20260314_083000.MP4", "Inside/20260314_083000.MP4"}, "F,R,I <"},
        {{"2026_0314_083000_0012.MP4", "2026_0314_083000_0012R.MP4"}, "F,R <"},
        // Another time, sequence number, mode, folder or extension.
        {{"2026_0314_083000_0012F.MP4", "2026_0314_083100_0012R.MP4"}, "F < | R 2026_0314_083100_0012R.MP4"},
        {{"2026_0314_083000_0012F.MP4", "2026_0314_083000_0013R.MP4"}, "F < | R 2026_0314_083000_0013R.MP4"},
        {{"20260314_083000_NF.mp4", "20260314_083000_ER.mp4"}, "F < | R 20260314_083000_ER.mp4"},
        {{"2026_0314_083000_0012F.MP4", "2026_0314_083000_0012PR.MP4"}, "F < | R 2026_0314_083000_0012PR.MP4"},
        {{"a/2026_0314_083000_0012F.MP4", "b/2026_0314_083000_0012R.MP4"}, "F < | R 2026_0314_083000_0012R.MP4"},
        {{"2026_0314_083000_0012F.MP4", "2026_0314_083000_0012R.mp4"}, "F < | R 2026_0314_083000_0012R.mp4"},
        {{"Rear/20260314_083000.MP4", "20260314_083000.MP4"}, "R < | F 20260314_083000.MP4"},
        {{"Event/Back/NO20260314-083000-000123B.MP4", "Normal/Front/NO20260314-083000-000123F.MP4"},
         "B < | F NO20260314-083000-000123F.MP4"},
        // Letters that are part of the name, where no scheme puts a channel.
        {{"2026_0314_083000_CAR.MP4", "2026_0314_083000_CAF.MP4"}, "F < | F 2026_0314_083000_CAF.MP4"},
        {{"BRIDGE.MP4", "BRIDGI.MP4", "REC_F.MP4", "REC_R.MP4"}, "F < | F BRIDGI.MP4 | F REC_F.MP4 | F REC_R.MP4"},
        {{"DRIVE_NF.MP4", "DRIVE_NR.MP4"}, "F < | F DRIVE_NR.MP4"},
        // One letter claimed twice: the first file keeps it.
        {{"X_0012.MP4", "X_0012F.MP4", "X_0012R.MP4"}, "F,R < | F X_0012F.MP4"},
    };
    for (const auto& [files, want] : cases) {
        std::vector<QString> paths;
        for (const QString& file : files)
            paths.push_back("/c/" + file);
        const QString first = files.front().mid(files.front().lastIndexOf(u'/') + 1);
        EXPECT_EQ(Sets(GroupChannelSets(paths)), QString(want).replace(u'<', first)) << files.join(' ').toStdString();
    }
}

TEST(ChannelSets, AFolderOrAnyFileOfASetBringsTheWholeSet)
{
    TestFolder card;
    const QString moment = QStringLiteral("NO20260314-083000-000123");
    const QString front = card.Write("Normal/Front/" + moment + "F.MP4", TenOClock);
    const QString back = card.Write("Normal/Back/" + moment + "B.MP4", TenOClock - 1);
    card.Write("Normal/Interior/" + moment + "I.MP4", TenOClock - 1);
    card.Write("Normal/Front/NO20260314-083100-000124F.MP4", TenOClock + 60);
    card.Write("Normal/Front/notes.txt", TenOClock);
    card.Write("Event/Back/" + moment + "B.MP4", TenOClock);
    const auto scan = [&](const QString& folder) {
        std::vector<RecordingEntry> found;
        EXPECT_TRUE(ScanFolder(card.Path(folder), found));
        SortRecordingsByTime(found);
        return Sets(found);
    };
    const QString whole = "F,B,I " + moment + "F.MP4";
    EXPECT_EQ(scan("Normal"), whole + " | F NO20260314-083100-000124F.MP4");
    EXPECT_EQ(scan("Normal/Back"), whole);
    EXPECT_EQ(scan("Event"), "B " + moment + "B.MP4");
    EXPECT_EQ(Sets(SetsOfFiles({back, front, card.Path("gone.MP4")})), whole + " | F gone.MP4");
}
