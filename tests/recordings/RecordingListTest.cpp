/*
 * Tests RecordingList, which holds the recordings, shows them twelve to a page split over a left
 * and a right view, and tells its host player what to play or stop. FakeView keeps the rows and
 * cell colours the list writes, so highlighting can be read back as grey rows. FakeHost records
 * each host call, and the current index whenever the map is shown. The fixture's Fill replaces the
 * list and draws page 0 as after a sort. Play starts an entry through a double click on page 0,
 * marks it loaded and clears the records, so each check sees only the calls that follow.
 */
#include "TestFiles.h"

#include "recordings/RecordingList.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr std::uint32_t White = 0xFFFFFF;

// A list view that keeps its rows and cell colours, refusing columns past the third.
class FakeView : public IRecordingListView {
public:
    // One added row, with the background of each of its three cells.
    struct Row {
        QString path;
        QString date;
        std::array<std::uint32_t, 3> colours{White, White, White};
    };
    std::vector<Row> rows;

    void DeleteAllRows() override { rows.clear(); }
    void AddRecordingRow(const QString& path, const QString& date, bool highlighted, int row,
                         const QString& /*channels*/) override
    {
        // Rows must arrive in order, each numbered by its place in the view.
        EXPECT_EQ(row, static_cast<int>(rows.size()));
        rows.push_back(Row{path, date, {}});
        // A highlighted row is added already grey in all three cells.
        rows.back().colours.fill(highlighted ? HighlightGrey : White);
    }
    bool SetCellBackground(int row, int column, std::uint32_t colour) override
    {
        // A row not yet added, or a column past 2, is refused with false and changes nothing.
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= 3)
            return false;
        rows[static_cast<std::size_t>(row)].colours[static_cast<std::size_t>(column)] = colour;
        return true;
    }
    std::uint32_t WindowColour() const override { return White; }

    std::vector<QString> Paths() const
    {
        std::vector<QString> paths;
        for (const Row& r : rows)
            paths.push_back(r.path);
        return paths;
    }
    /// Rows whose three cells are grey; a partly grey row fails the test.
    std::vector<int> GreyRows() const
    {
        std::vector<int> grey;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& c = rows[i].colours;
            // Comparing all three cells catches a highlight that greyed or cleared only part of a
            // row.
            EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]) << "row " << i << " partly grey";
            if (c[0] == HighlightGrey)
                grey.push_back(static_cast<int>(i));
        }
        return grey;
    }
};

// The player around the list: records what it is asked to do.
class FakeHost : public IRecordingListHost {
public:
    // Set by the fixture, so ShowMapForCurrent can read the current index at the moment of the
    // call.
    const RecordingList* list = nullptr;
    bool movie = false;
    bool loaded = false;
    bool stopped = true;
    QString folder;
    std::vector<std::string> calls;
    std::vector<int> shown;  // currentRecording at each ShowMapForCurrent

    bool HasMovie() const override { return movie; }
    void HaltMovie() override { calls.push_back("halt"); }
    void StopPlayback() override { calls.push_back("stop"); }
    void ShowMapForCurrent() override
    {
        calls.push_back("show");
        shown.push_back(list->currentRecording());
    }
    bool RecordingLoaded() const override { return loaded; }
    void SetRecordingLoaded(bool value) override { loaded = value; }
    void SetStopped(bool value) override { stopped = value; }
    QString BrowseForFolder() override { return folder; }
};

}  // namespace

class RecordingListTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the host can point at the list that was given
    // it.
    RecordingListTest() { host.list = &list; }

    /// n entries named /card/0.MOV ... with their date texts set, as after a sort.
    void Fill(int n)
    {
        std::vector<RecordingEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back(
                RecordingEntry{Name(i), QString("2014-05-06-10:00:%1").arg(i, 2, 10, QChar('0')), GpsPresent});
        // Replace swaps in the entries and FillList draws page 0; dates are padded to two digits,
        // so entry 3 reads 10:00:03.
        list.Replace(std::move(entries));
        list.FillList();
    }
    static QString Name(int i) { return QString("/card/%1.MOV").arg(i); }

    /// Plays index as a double click on its row of page 0 does, and loads it.
    void Play(int index)
    {
        // Indices 0 to 5 are left rows 0 to 5 and 6 to 11 are right rows 0 to 5, so 10 is right
        // row 4; only indices below 12 can be played this way.
        list.OnListDoubleClick(index % 12 < 6 ? ListSide::Left : ListSide::Right, index % 6);
        host.loaded = true;
        host.movie = true;
        // Clearing the records leaves each check only the calls made after play began.
        host.calls.clear();
        host.shown.clear();
    }

    FakeView left;
    FakeView right;
    FakeHost host;
    // Declared after the views and host it refers to, so they exist before it is constructed.
    RecordingList list{left, right, host};
};

TEST_F(RecordingListTest, StartValues)
{
    EXPECT_TRUE(list.recordings().empty());
    EXPECT_EQ(list.currentRecording(), -1);
    EXPECT_EQ(list.pageIndex(), 0);
    EXPECT_EQ(list.highlightIndex(), -1);
    EXPECT_EQ(list.clickedIndex(), -1);
    EXPECT_EQ(list.clickedRow(), -1);
}

TEST_F(RecordingListTest, PagesOfTwelveSplitSixAndSixAndStopAtBothEnds)
{
    // With thirteen entries, page 0 holds 0 to 5 on the left and 6 to 11 on the right, and page 1
    // holds only 12, on the left.
    Fill(13);
    EXPECT_EQ(left.Paths(), (std::vector<QString>{Name(0), Name(1), Name(2), Name(3), Name(4), Name(5)}));
    EXPECT_EQ(right.Paths(), (std::vector<QString>{Name(6), Name(7), Name(8), Name(9), Name(10), Name(11)}));
    EXPECT_EQ(left.rows[3].date, "2014-05-06-10:00:03");

    // Paging back from the first page changes nothing.
    list.PageBack();
    EXPECT_EQ(list.pageIndex(), 0);
    list.PageForward();
    EXPECT_EQ(list.pageIndex(), 1);
    EXPECT_EQ(left.Paths(), (std::vector<QString>{Name(12)}));
    EXPECT_TRUE(right.rows.empty());
    // Paging forward from the last page stays there.
    list.PageForward();
    EXPECT_EQ(list.pageIndex(), 1);
    list.PageBack();
    EXPECT_EQ(list.pageIndex(), 0);
    // Returning to page 0 redraws both views.
    EXPECT_EQ(right.rows.size(), 6u);

    // Six entries fill the left view alone, and a seventh starts the right.
    Fill(6);
    EXPECT_EQ(left.rows.size(), 6u);
    EXPECT_TRUE(right.rows.empty());
    Fill(7);
    EXPECT_EQ(right.Paths(), (std::vector<QString>{Name(6)}));
    Fill(12);
    list.PageForward();
    EXPECT_EQ(list.pageIndex(), 0);  // exactly one page
}

TEST_F(RecordingListTest, ClicksNameTheIndexOfTheirRow)
{
    Fill(30);
    list.PageForward();
    list.OnListClick(ListSide::Right, 2);
    // On page 1, right row 2 is 12 + 6 + 2 = 20.
    EXPECT_EQ(list.clickedIndex(), 20);
    list.OnListClick(ListSide::Left, 0);
    EXPECT_EQ(list.clickedIndex(), 12);
    list.OnListClick(ListSide::Left, -1);
    // Row -1, a click off the rows, clears the clicked index; single clicks never call the host.
    EXPECT_EQ(list.clickedIndex(), -1);
    EXPECT_TRUE(host.calls.empty());

    list.OnListDoubleClick(ListSide::Right, 2);
    // A double click plays at once: current and highlight become 20, the map is shown for 20 and
    // the player is no longer stopped.
    EXPECT_EQ(list.clickedRow(), 2);
    EXPECT_EQ(list.currentRecording(), 20);
    EXPECT_EQ(list.highlightIndex(), 20);
    EXPECT_EQ(host.shown, (std::vector<int>{20}));
    EXPECT_FALSE(host.stopped);
    // Index 20 lies on the shown page 1, at right row 2.
    EXPECT_EQ(right.GreyRows(), (std::vector<int>{2}));
}

TEST_F(RecordingListTest, DoubleClickOnAnEmptyRowDoesNothing)
{
    Fill(8);
    list.OnListDoubleClick(ListSide::Right, 3);  // index 9 does not exist
    // Eight entries fill only rows 0 and 1 of the right view; row 3 is still recorded as clicked,
    // but nothing plays.
    EXPECT_EQ(list.clickedRow(), 3);
    EXPECT_EQ(list.currentRecording(), -1);
    list.OnListDoubleClick(ListSide::Left, -1);
    EXPECT_EQ(list.clickedRow(), -1);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(RecordingListTest, HighlightMovesTheGreyRowWithinTheShownPageOnly)
{
    Fill(30);
    Play(4);
    // Highlighting the row that is already grey leaves it grey rather than toggling it.
    list.HighlightRow(4);  // again: stays grey
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{4}));

    list.HighlightRow(7);
    EXPECT_TRUE(left.GreyRows().empty());
    // Index 7 is right row 1, and the old left row 4 is cleared.
    EXPECT_EQ(right.GreyRows(), (std::vector<int>{1}));

    list.HighlightRow(15);  // on page 1: nothing greyed, old row cleared
    // 15 belongs to page 1 while page 0 is shown, so no row turns grey, but the old row 7 is still
    // cleared.
    EXPECT_TRUE(right.GreyRows().empty());

    left.SetCellBackground(0, 0, HighlightGrey);
    left.SetCellBackground(0, 1, HighlightGrey);
    left.SetCellBackground(0, 2, HighlightGrey);
    list.HighlightRow(3);  // the old row (15) is on another page: row 0 stays as it is
    // Only the previously highlighted index is cleared, and only when it lies on the shown page,
    // so the hand-greyed row 0 stays grey.
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{0, 3}));
}

TEST_F(RecordingListTest, PreviousAndNextNeedALoadedRecordingAndDoNotTurnThePage)
{
    Fill(14);
    Play(3);
    host.loaded = false;
    // With no recording loaded, neither call moves or calls the host.
    list.PlayNext();
    list.PlayPrevious();
    EXPECT_EQ(list.currentRecording(), 3);  // nothing loaded
    EXPECT_TRUE(host.calls.empty());

    Play(10);
    list.PlayNext();
    list.PlayNext();
    // From 10, two steps reach 12, past the end of page 0; the page does not turn, so no row is
    // grey on either side.
    EXPECT_EQ(list.currentRecording(), 12);
    EXPECT_EQ(list.highlightIndex(), 12);
    EXPECT_EQ(list.pageIndex(), 0);
    EXPECT_TRUE(left.GreyRows().empty());
    EXPECT_TRUE(right.GreyRows().empty());
    // Each step halts the movie and then shows the map for the new entry.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"halt", "show", "halt", "show"}));
    list.PlayNext();
    list.PlayNext();
    // Next at the last entry, 13, stays there.
    EXPECT_EQ(list.currentRecording(), 13);  // the last one
    list.PlayPrevious();
    list.PlayPrevious();
    list.PlayPrevious();
    EXPECT_EQ(list.currentRecording(), 10);
    // Three steps back from 13 reach 10, at right row 4 of the shown page.
    EXPECT_EQ(right.GreyRows(), (std::vector<int>{4}));

    Play(0);
    list.PlayPrevious();
    // Previous at entry 0 stays there without calling the host.
    EXPECT_EQ(list.currentRecording(), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(RecordingListTest, DeletingThePlayingEntryPlaysItsSuccessorOrTheNewLastOrStops)
{
    Fill(3);
    Play(2);
    list.OnListClick(ListSide::Left, 2);
    list.DeleteClicked();
    EXPECT_EQ(list.recordings().size(), 2u);
    // The playing last entry (2) was deleted, so the new last entry, 1, plays in its place.
    EXPECT_EQ(host.shown, (std::vector<int>{1}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"halt", "show"}));
    EXPECT_EQ(list.highlightIndex(), 1);
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{1}));
    // The clicked index also moves to the new last entry.
    EXPECT_EQ(list.clickedIndex(), 1);

    // The one moving into the playing place plays.
    Fill(4);
    Play(1);
    list.OnListClick(ListSide::Left, 1);
    list.DeleteClicked();
    EXPECT_EQ(host.shown, (std::vector<int>{1}));
    // Deleting the playing entry 1 of 4 moves entry 2 into index 1, which then plays.
    EXPECT_EQ(list.recordings()[1].filePath, Name(2));
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{1}));

    Fill(1);
    Play(0);
    list.OnListClick(ListSide::Left, 0);
    list.DeleteClicked();
    EXPECT_TRUE(list.recordings().empty());
    // Deleting the only entry stops playback instead of halting and showing, clears loaded and
    // empties the view.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(host.loaded);
    EXPECT_EQ(list.currentRecording(), -1);
    EXPECT_TRUE(left.rows.empty());
    EXPECT_EQ(list.clickedIndex(), -1);
    list.DeleteClicked();  // nothing left to delete
    // With nothing clicked, a second delete makes no further host call.
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(RecordingListTest, DeletingAnEarlierEntryKeepsThePlayingOneHighlighted)
{
    Fill(5);
    Play(3);
    list.OnListClick(ListSide::Left, 1);
    list.DeleteClicked();
    // Entry 1 lies before the playing entry 3, so the playing index and the highlight shift down
    // to 2.
    EXPECT_EQ(list.currentRecording(), 2);
    EXPECT_EQ(list.highlightIndex(), 2);
    EXPECT_EQ(list.recordings()[2].filePath, Name(3));
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{2}));
    EXPECT_TRUE(host.calls.empty());  // playback goes on undisturbed

    list.OnListClick(ListSide::Left, 3);  // after the playing one
    list.DeleteClicked();
    // Deleting an entry after the playing one leaves its index alone.
    EXPECT_EQ(list.currentRecording(), 2);
    EXPECT_EQ(list.recordings().size(), 3u);

    list.OnListClick(ListSide::Right, 0);  // no such entry
    list.DeleteClicked();
    // Right row 0 is index 6, past the three entries, so nothing is removed.
    EXPECT_EQ(list.recordings().size(), 3u);
}

TEST_F(RecordingListTest, DeleteNeverRemovesTheFile)
{
    TestFolder folder;
    const QString path = folder.Write("KEEP.MOV", TenOClock);
    list.Append(RecordingEntry{path, QString(), GpsPresent});
    list.OnListClick(ListSide::Left, 0);
    list.DeleteClicked();
    EXPECT_TRUE(list.recordings().empty());
    // Delete only takes the entry off the list; the file stays on disk.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(RecordingListTest, FolderCommandListsTheFoldersRecordingsInTimeOrder)
{
    TestFolder folder;
    const QString upper = folder.Write("FILE.MOV", TenOClock + 2);
    const QString lower = folder.Write("file.mov", TenOClock + 1);
    folder.Write("FILE.Mov", TenOClock);
    folder.Write("clip.mp4.txt", TenOClock);
    const QString mp4 = folder.Write(".hidden.MP4", TenOClock + 3);

    Fill(3);
    Play(1);
    host.folder = folder.dir.path();
    list.OnFolderCommand();
    // Choosing a folder while playing stops playback once, without showing a map.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop"}));
    std::vector<QString> paths;
    for (const RecordingEntry& e : list.recordings()) {
        paths.push_back(e.filePath);
        EXPECT_EQ(e.gpsStatus, GpsPresent);
    }
    // FILE.Mov and clip.mp4.txt are left out and the hidden .MP4 file is kept; the rest follow
    // write time, +1, +2, +3.
    EXPECT_EQ(paths, (std::vector<QString>{lower, upper, mp4}));
    // With three entries, the date text keeps its seconds.
    EXPECT_EQ(list.recordings()[0].dateText, "2014-05-06-10:00:01");
    EXPECT_EQ(left.Paths(), paths);
    EXPECT_TRUE(left.GreyRows().empty());
    EXPECT_EQ(list.currentRecording(), -1);
    EXPECT_EQ(list.highlightIndex(), -1);
    // The new list starts with nothing playing, highlighted or loaded.
    EXPECT_FALSE(host.loaded);

    // Cancelling keeps the list.
    host.folder.clear();
    list.OnFolderCommand();
    EXPECT_EQ(list.recordings().size(), 3u);
    EXPECT_EQ(left.Paths(), paths);
    // ChooseFolder returns 1 when the host gives no folder, and the list stays as it was.
    EXPECT_EQ(list.ChooseFolder(), 1);

    // A folder without recordings empties the list and both views.
    TestFolder empty;
    host.folder = empty.dir.path();
    // A folder is given, though it is empty, so ChooseFolder returns 0.
    EXPECT_EQ(list.ChooseFolder(), 0);
    list.Append(RecordingEntry{upper, QString(), GpsPresent});
    list.OnFolderCommand();
    // Choosing the empty folder clears the appended entry and both views.
    EXPECT_TRUE(list.recordings().empty());
    EXPECT_TRUE(left.rows.empty());
}

TEST_F(RecordingListTest, DroppingOneRecordingPlaysItAndTwoAreOnlyListed)
{
    TestFolder folder;
    const QString a = folder.Write("a.MP4", TenOClock + 5);
    const QString b = folder.Write("b.mov", TenOClock + 4);
    const QString text = folder.Write("c.txt", TenOClock);

    host.movie = true;
    // Of the three dropped paths only a.MP4 stays; c.txt and the missing gone.MOV.Mov are left
    // out.
    list.OnDropFiles({text, a, folder.Path("gone.MOV.Mov")});
    EXPECT_EQ(list.recordings().size(), 1u);
    // A single entry gets its date without seconds.
    EXPECT_EQ(list.recordings()[0].dateText, "2014-05-06-10:00");
    EXPECT_EQ(list.currentRecording(), 0);
    // The dropped recording plays and its row is grey, though the highlight index stays -1.
    EXPECT_EQ(list.highlightIndex(), -1);
    EXPECT_EQ(left.GreyRows(), (std::vector<int>{0}));
    EXPECT_FALSE(host.stopped);
    // Playback is stopped first, then the movie is halted and the map shown for the new entry.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "halt", "show"}));

    host.calls.clear();
    host.movie = false;
    list.OnDropFiles({a, b});
    // Two dropped recordings are sorted by write time (b at +4 before a at +5) and only listed,
    // with nothing played.
    EXPECT_EQ(left.Paths(), (std::vector<QString>{b, a}));
    EXPECT_EQ(list.currentRecording(), -1);
    EXPECT_TRUE(host.calls.empty());
}
