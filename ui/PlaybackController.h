#pragma once
// CPlaybackController: the player's work on the current recording. It chooses the map or status
// page, opens the recording when that page has loaded, keeps the readouts, the meter, the chart
// and the map in step with the playing second, moves on at the end of a movie, stops, and shows
// the notice of a recording that cannot be played. It owns the playback state and the recording
// list (whose host it is); the main dialog owns the controls it works on and routes messages here.

#include "gps/GpsTextTrack.h"
#include "gps/GpsTypes.h"
#include "playback/ChannelMovies.h"
#include "playback/MovieOpener.h"
#include "playback/VideoView.h"
#include "recordings/RecordingList.h"
#include "ui/ChannelLayout.h"
#include "ui/Layout.h"
#include "ui/ListViewAdapter.h"

#include <QDateTime>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBitmapSlider;
class CGoogleMapView;
class CGSensor;
class CMeter;
class CMyButton;
class QComboBox;
struct RecordingOpening;

/// The dialog's controls the playback works on. The dialog owns them; they may still be under
/// construction when the controller is made, so the controller keeps only the references.
struct PlaybackControls {
    CGoogleMapView& mapView;
    std::unique_ptr<CVideoView>& videoView;
    QLabel& longitudeText;
    QLabel& latitudeText;
    QLabel& timeText;
    QLabel& fileNameText;
    CMeter& speedMeter;
    CGSensor& gSensorGraph;
    CBitmapSlider& progressSlider;
    CBitmapSlider& volumeSlider;
    CMyButton& playButton;
    CMyButton& pauseButton;
    QComboBox& unitCombo;
    CColorListCtrl& leftList;
    CColorListCtrl& rightList;
    /// The video area of the last layout (the dialog's), and the UI language.
    const WinRect& videoRect;
    const std::int32_t& language;
};

/// What the playback needs from outside the window: the folders, the network check and its pause,
/// the folder browser.
struct PlaybackServices {
    QString urlFolder;
    std::function<bool()> isNetworkAlive;
    std::function<void(int milliseconds)> waitMs;
    std::function<QString()> browseForFolder;
};

/// The playback state: one owner, the controller; the dialog shows it read-only.
struct PlaybackState {
    QString currentPageUrl;  ///< full path of the page last navigated to
    std::vector<GpsSample> gpsTrack;
    TextTrackData textTrackData;
    bool networkOk = true;
    bool mapLoadOk = true;
    bool recordingLoaded = false;
    bool advancing = false;
    bool stopped = false;
    std::int32_t nextSecond = 0;
    /// The page last navigated to has finished loading. Its first finished load opens the
    /// current recording; later choices of the same page open at once.
    bool pageLoaded = false;
};

class CPlaybackController : public QObject, public VideoViewOwner {
    Q_OBJECT

public:
    /// The map-load watchdog: 3000 ms, repeating until a page has loaded.
    static constexpr int kMapLoadTimeoutMs = 3000;
    /// How long the notice of a recording that cannot be played stays before the list goes on.
    static constexpr int kUnplayableShowMs = 3000;
    /// The next recording of the list is opened this many seconds before the playing one ends,
    /// so that it follows without a stop.
    static constexpr int kOpenAheadSeconds = 5;
    /// The layer of movies opened ahead: behind every movie that plays.
    static constexpr std::int16_t kLayerBehind = 100;
    /// A movie this close to its end (ms) has ended for the move to a recording opened ahead.
    static constexpr int kEndSlackMs = 4;
    /// The picture on the screen is this far (ms) behind the movie's clock: its last frame has
    /// had its time this long after the clock reached the end.
    static constexpr int kPictureLagMs = 20;

    CPlaybackController(PlaybackControls controls, PlaybackServices services, QWidget* window);
    ~CPlaybackController() override;

    const PlaybackState& State() const { return state_; }
    RecordingList& List() { return list_; }
    const RecordingList& List() const { return list_; }
    QTimer& MapLoadTimer() { return mapLoadTimer_; }
    QLabel& Notice() { return notice_; }

    /// Before the video view goes: the recordings opened or opening ahead and the channels
    /// drawing into the view are released while its windows still exist.
    void ReleaseMovies();
    /// Shows the start page (at start and after Stop).
    void ShowStartPage();
    /// The video view's owner update, run after every message the view receives.
    void PeriodicUpdate() override;
    void Play();
    void Pause();
    void StopPlayback();
    /// Seeks to the progress slider's position.
    void SeekToSlider();
    /// Sets the movie's volume (0 to 100, as the volume slider).
    void SetVolume(int position);
    /// A page finished loading.
    void OnMapDocumentComplete();

    // ---- The channels of the playing recording ----------------------------------------------
    /// Gives the movies their boxes in a video view of width x height: a recording of one channel
    /// fills it; a set's channels go where ChannelView puts them.
    void PlaceMovies(int width, int height);
    /// Halts or plays the movie and every channel with it.
    void HaltMovies();
    void PlayMovies();
    /// `C`: insets, side by side, main picture only, and round again.
    void CycleChannelView();
    /// A click on the video view at pos (view coordinates): a channel other than the main
    /// picture is swapped with it, unless the click turns out to be the first of a double click.
    void OnVideoClick(const QPoint& pos);
    /// A double click on the video view: the click before it changes nothing.
    void OnVideoDoubleClick();
    /// One picture for each channel after the main one (the screenshot command saves the main
    /// channel's), named for `at` with the channel letter.
    void TakeChannelScreenshots(const QString& folder, const QDateTime& at);
    const CChannelMovies& Channels() const { return channels_; }
    ChannelView View() const { return channelView_; }
    /// The channel shown as the main picture (0 the main channel).
    std::size_t FrontChannel() const { return frontChannel_; }
    /// The list index of the recording opened ahead and waiting behind the playing one (its
    /// first frame up, its GPS read); -1 when there is none.
    int OpenedAhead() const;

signals:
    /// The current recording has been opened (its tracks are read).
    void RecordingOpened();
    /// The folder command, a drop or a delete has rebuilt or shortened the list.
    void ListChanged();

private:
    /// The recording list's access to playback.
    class ListHost : public IRecordingListHost {
    public:
        explicit ListHost(CPlaybackController& playback) : p(playback) {}
        bool HasMovie() const override;
        void HaltMovie() override;
        void StopPlayback() override { p.StopPlayback(); }
        void ShowMapForCurrent() override { p.ShowMapForCurrent(); }
        bool RecordingLoaded() const override { return p.state_.recordingLoaded; }
        void SetRecordingLoaded(bool loaded) override
        {
            p.state_.recordingLoaded = loaded;
            if (!loaded)
                p.DropOpenings();  // a new list: nothing opened for the old one is wanted
        }
        void SetStopped(bool stopped) override { p.state_.stopped = stopped; }
        QString BrowseForFolder() override;
        void ListChanged() override { emit p.ListChanged(); }

    private:
        CPlaybackController& p;
    };

    /// The full path of a page file in the URL folder.
    QString PageUrl(const QString& fileName) const;
    /// Sends the map view to a page and makes it currentPageUrl. Once that page has loaded (and
    /// no later page was asked for), the current recording is opened unless playback is stopped.
    void NavigateMapPage(const QString& url);
    /// Chooses the map or status page for the current recording, which goes on to open it.
    int ShowMapForCurrent();
    /// Opens the current recording: movie, text track, tracks, route, playback. 0, or -1 when
    /// there is no current recording.
    int OpenCurrentRecording();
    /// The map-load watchdog fired.
    void OnMapLoadTimeout();
    /// The step after the last second of a movie: the next recording of the list, or Stop after
    /// the last one.
    void AdvanceToNextRecording();
    bool UnplayableShown() const { return unplayableIndex_ >= 0; }
    /// Shows a status page (file name in the URL folder), or opens the recording at once when
    /// that page is already shown.
    void ShowStatusPage(const QString& fileName);
    /// The current recording cannot be played (error and reason from the engine): says so over
    /// the video area, resets the map side and the readouts as for a recording without GPS and
    /// arms the step on.
    void ShowUnplayable(std::int32_t error, const QString& reason);
    void HideUnplayable();
    /// The readouts, the meter and the chart with nothing to show.
    void ClearReadouts();
    /// The time text and the progress slider for a movie of this many seconds.
    void ShowDuration(int seconds);
    /// The movie of the video view's wrapper, or null.
    Movie CurrentMovie() const;

    /// Opens the current recording's other channels beside the main movie; `opened`, when given,
    /// holds them opened already (index 0, the main channel, unused).
    void OpenChannels(const RecordingEntry& entry, const std::vector<Movie>& opened = {});

    // ---- Opening off the window's thread (an engine that opens ahead) ---------------------------
    bool EngineOpensAhead() const;
    /// Begins opening recording `index` off the window's thread unless it is on its way or ready
    /// already; whatever was opened for another recording is dropped.
    void PrepareOpen(int index);
    /// The opener's report on an opening.
    void Prepared(const std::shared_ptr<RecordingOpening>& opening);
    /// Whether an opening still is of the recording the list holds at its index.
    bool Matches(const RecordingOpening& opening) const;
    /// The next recording, opened while the playing one ends: its movies go into the engine behind
    /// the playing ones, paused at their first frame.
    void TakeInAhead(RecordingOpening& opening);
    /// The open of the current recording is ready: the rest of OpenCurrentRecording.
    void FinishOpen(std::shared_ptr<RecordingOpening> opening);
    /// Everything after the movie was opened into the wrapper (or failed to be): tracks, route,
    /// playback, readouts. `opening` holds what was read ahead, or null.
    void MovieOpened(int index, RecordingOpening* opening, const std::vector<Movie>& channelMovies);
    /// Forgets every opening: none reports back to any effect.
    void DropOpenings();
    /// Recording `index` was opened ahead and goes to the page that stands: at the end of the one
    /// before it, it follows at once.
    bool FollowsAtOnce(int index) const;
    /// With the next recording following at once: the moment the playing movie's last frame has
    /// had its time, on to the next (the end is not waited for on the view's clock).
    void WatchTheEnd();
    /// Where each channel goes in a view of width x height.
    std::vector<LayoutRect> ChannelPlaces(int width, int height) const;

    PlaybackControls c_;
    PlaybackServices services_;
    CChannelMovies channels_;
    ChannelView channelView_ = ChannelView::Insets;
    std::size_t frontChannel_ = 0;
    /// The letter of the channel the user chose as the main picture; the next recordings show
    /// the same channel there.
    QChar frontLetter_;
    /// A click on a channel waits this long for a second one before it swaps.
    QTimer swapTimer_;
    QPoint swapAt_;
    PlaybackState state_;
    ListViewAdapter leftView_;
    ListViewAdapter rightView_;
    ListHost listHost_{*this};
    RecordingList list_;
    QTimer mapLoadTimer_;
    QLabel notice_;
    QTimer noticeTimer_;
    /// The recording the notice is about; -1 while none is shown.
    int unplayableIndex_ = -1;

    /// The opening under way (the last asked for), the one ready and not taken yet, and the
    /// recording whose page has loaded and that waits for its opening (-1 none).
    std::shared_ptr<RecordingOpening> preparing_;
    std::shared_ptr<RecordingOpening> ready_;
    int openWanted_ = -1;
    QTimer endTimer_;
    bool endClockReached_ = false;  // the end timer waits for the picture to follow the clock
    /// Last: its thread is waited for before anything its reports use goes.
    CMovieOpener opener_;
};
