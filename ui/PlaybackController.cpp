#include "ui/PlaybackController.h"

#include "controls/BitmapSlider.h"
#include "controls/GSensor.h"
#include "controls/Meter.h"
#include "controls/MeterMath.h"
#include "controls/MyButton.h"
#include "engine/Engine.h"
#include "gps/GpsSource.h"
#include "gps/RecordingFile.h"
#include "gps/RecordingName.h"
#include "map/GoogleMapView.h"
#include "playback/QuickTime.h"
#include "playback/Screenshot.h"
#include "recordings/ChannelSets.h"
#include "ui/UiStrings.h"
#include "ui/WindowLog.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QShortcut>
#include <QStyleHints>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kNetworkTries = 3;
constexpr int kNetworkRetryMs = 800;

bool ValidIndex(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

QString TimeText(int seconds, int totalSeconds)
{
    return QString::asprintf("%02d:%02d:%02d/%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                             totalSeconds / 3600, totalSeconds % 3600 / 60, totalSeconds % 60);
}

/// A coordinate label: the hemisphere letter, a colon and the number. West and south numbers
/// carry a minus sign that the letter already says; it is left out.
QString CoordinateLabel(QChar letter, const QString& number, QChar negativeLetter)
{
    QString text;
    if (!letter.isNull()) {
        text += letter;
    }
    text += QLatin1Char(':');
    if (letter == negativeLetter && number.startsWith(QLatin1Char('-'))) {
        text += QStringView(number).mid(1);
    } else {
        text += number;
    }
    return text;
}

}  // namespace

/// One recording opened off the window's thread: the engine's opens of its files (the main one,
/// then each further channel's), run on the opener's thread with the GPS the window would read
/// from the files; for the next recording, its movies taken into the engine ahead.
struct RecordingOpening {
    int index = -1;
    RecordingEntry entry;
    std::unique_ptr<EngineOpening> main;
    std::vector<std::unique_ptr<EngineOpening>> channels;  // entry.channels[1...]
    // Read on the opener's thread: the other GPS families of a main file without native records
    // and, where they have nothing either, the set's channel that carries GPS.
    bool otherRead = false;
    GpsTracks other;
    bool setRead = false;
    RecordingFileTracks set;
    int gpsChannel = -1;
    // Taken into the engine ahead.
    bool inEngine = false;
    Movie movie = nullptr;
    OSErr error = noErr;
    std::string errorText;
    std::vector<Movie> channelMovies;  // [0] unused

    RecordingOpening() = default;
    RecordingOpening(const RecordingOpening&) = delete;
    RecordingOpening& operator=(const RecordingOpening&) = delete;
    ~RecordingOpening()
    {
        // Movies opened ahead and never played go with it (on the window's thread: the opener
        // drops its jobs there).
        if (movie)
            EngineDisposeMovie(movie);
        for (Movie m : channelMovies)
            if (m)
                EngineDisposeMovie(m);
    }

    void Run()
    {
        if (main)
            main->Run();
        for (auto& channel : channels)
            if (channel)
                channel->Run();
        if (HasNativeGpsTrack(entry.filePath))
            return;
        other = ReadOtherGpsSources(entry.filePath);
        otherRead = true;
        if (other.family == GpsFamily::None && !entry.channels.empty()) {
            set = ReadSetTracks(entry, &gpsChannel);
            setRead = true;
        }
    }
};

// ---- Map state of the current recording -----------------------------------------------------

CPlaybackController::CPlaybackController(PlaybackControls controls, PlaybackServices services, QWidget* window)
    : QObject(window),
      c_(controls),
      services_(std::move(services)),
      leftView_(&c_.leftList),
      rightView_(&c_.rightList),
      list_(leftView_, rightView_, listHost_),
      notice_(window)
{
    mapLoadTimer_.setInterval(kMapLoadTimeoutMs);
    mapLoadTimer_.setSingleShot(false);
    connect(&mapLoadTimer_, &QTimer::timeout, this, &CPlaybackController::OnMapLoadTimeout);

    // The notice of a recording that cannot be played: white on black over the video area.
    notice_.setTextFormat(Qt::PlainText);
    notice_.setAlignment(Qt::AlignCenter);
    notice_.setWordWrap(true);
    notice_.setMargin(24);
    notice_.setAutoFillBackground(true);
    QPalette colours = notice_.palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    notice_.setPalette(colours);
    notice_.hide();
    noticeTimer_.setSingleShot(true);
    noticeTimer_.setInterval(kUnplayableShowMs);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] {
        if (unplayableIndex_ != list_.currentRecording() || state_.stopped) {
            HideUnplayable();
            return;
        }
        qCInfo(lcWindow) << "the unplayable recording's notice has been shown; the list goes on";
        AdvanceToNextRecording();
    });

    endTimer_.setSingleShot(true);
    endTimer_.setTimerType(Qt::PreciseTimer);
    connect(&endTimer_, &QTimer::timeout, this, &CPlaybackController::WatchTheEnd);

    // The channels of a set: C changes how they share the video area, a click swaps one with the
    // main picture (after the time in which a second click would make it a double click).
    auto* cycle = new QShortcut(QKeySequence(Qt::Key_C), window);  // owned by the window
    connect(cycle, &QShortcut::activated, this, &CPlaybackController::CycleChannelView);
    swapTimer_.setSingleShot(true);
    swapTimer_.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&swapTimer_, &QTimer::timeout, this, [this] {
        if (!c_.videoView || channels_.Count() < 2)
            return;
        const int hit = ChannelAt(ChannelPlaces(c_.videoView->width(), c_.videoView->height()), frontChannel_,
                                  swapAt_.x(), swapAt_.y());
        if (hit < 0 || std::size_t(hit) == frontChannel_)
            return;
        frontChannel_ = std::size_t(hit);
        frontLetter_ = channels_.LetterAt(frontChannel_);
        qCInfo(lcWindow) << "channel" << frontLetter_ << "is the main picture now";
        PlaceMovies(c_.videoView->width(), c_.videoView->height());
    });
}

CPlaybackController::~CPlaybackController()
{
    mapLoadTimer_.stop();
    noticeTimer_.stop();
    endTimer_.stop();
}

QString CPlaybackController::PageUrl(const QString& fileName) const { return services_.urlFolder + fileName; }

Movie CPlaybackController::CurrentMovie() const
{
    return c_.videoView && c_.videoView->movieWrapper ? c_.videoView->movieWrapper->movie : nullptr;
}

void CPlaybackController::ClearReadouts()
{
    c_.longitudeText.setText(QStringLiteral("000.000000"));
    c_.latitudeText.setText(QStringLiteral("000.000000"));
    c_.speedMeter.SetValue(0);
    c_.gSensorGraph.setHasData(false);
}

void CPlaybackController::ShowDuration(int seconds)
{
    c_.timeText.setText(TimeText(0, seconds));
    c_.progressSlider.setRangeMin(0);
    c_.progressSlider.setRangeMax(seconds);
    c_.progressSlider.SetPosition(c_.progressSlider.position());  // re-clamped to the new range
    c_.progressSlider.update();
}

int CPlaybackController::ShowMapForCurrent()
{
    HideUnplayable();  // whatever comes now, the notice of an earlier recording is done
    openWanted_ = -1;  // opened when its page has loaded
    if (!ValidIndex(list_.currentRecording(), list_.recordings().size())) {
        return 0;
    }
    if (EngineOpensAhead()) {
        PrepareOpen(list_.currentRecording());  // while the page loads
    }
    const GpsStatus status = list_.recordings()[static_cast<std::size_t>(list_.currentRecording())].gpsStatus;
    qCDebug(lcWindow) << "show map for recording" << list_.currentRecording() << "GPS status" << int(status);
    if (status == GpsPresent) {
        if (!state_.networkOk || !state_.mapLoadOk) {
            qCDebug(lcWindow) << "no connection earlier in this run (network" << state_.networkOk << "map load"
                              << state_.mapLoadOk << ")";
            ShowStatusPage(QStringLiteral("no_connection.html"));
            return 0;
        }
        for (int attempt = 0; attempt < kNetworkTries; ++attempt) {
            const bool alive = !services_.isNetworkAlive || services_.isNetworkAlive();
            qCDebug(lcWindow) << "network check" << attempt + 1 << (alive ? "up" : "down");
            if (alive) {
                // Every recording gets a freshly loaded map page, even when it is shown already.
                NavigateMapPage(PageUrl(QStringLiteral("googlearth.html")));
                mapLoadTimer_.start();  // its interval: kMapLoadTimeoutMs
                qCDebug(lcWindow) << "watchdog armed:" << mapLoadTimer_.interval() << "ms";
                return 0;
            }
            if (services_.waitMs) {
                services_.waitMs(kNetworkRetryMs);
            }
        }
        state_.networkOk = false;
        ShowStatusPage(QStringLiteral("no_connection.html"));
        return 0;
    }
    ShowStatusPage(status == NoGpsInfo ? QStringLiteral("no_gps_info.html") : QStringLiteral("no_gps_file.html"));
    return 0;
}

void CPlaybackController::ShowStatusPage(const QString& fileName)
{
    ClearReadouts();
    const QString url = PageUrl(fileName);
    if (state_.currentPageUrl != url) {
        NavigateMapPage(url);  // the recording is opened when the page has loaded
    } else if (state_.pageLoaded) {
        OpenCurrentRecording();
    }
    // Otherwise the page is still on its way (the watchdog fired again before it arrived): its
    // load opens the recording, once.
}

void CPlaybackController::NavigateMapPage(const QString& url)
{
    state_.currentPageUrl = url;
    state_.pageLoaded = false;
    c_.mapView.NavigateMapView(url);
}

int CPlaybackController::OpenCurrentRecording()
{
    state_.gpsTrack.clear();
    c_.gSensorGraph.gSensorSeries().clear();
    if (!ValidIndex(list_.currentRecording(), list_.recordings().size()) || !c_.videoView ||
        !c_.videoView->movieWrapper) {
        return -1;
    }
    const int index = list_.currentRecording();
    if (EngineOpensAhead()) {
        // Off the window's thread; the rest when it has been opened.
        openWanted_ = index;
        PrepareOpen(index);
        if (ready_ && ready_->index == index) {
            FinishOpen(std::move(ready_));
        }
        return 0;
    }
    const RecordingEntry& entry = list_.recordings()[static_cast<std::size_t>(index)];
    qCDebug(lcWindow) << "open" << entry.filePath;
    // The channels of the recording before go with it; the new ones open over the new movie.
    channels_.Close();
    c_.videoView->movieWrapper->OpenMovie(QFile::encodeName(entry.filePath).constData());
    MovieOpened(index, nullptr, {});
    return 0;
}

void CPlaybackController::MovieOpened(int index, RecordingOpening* opening, const std::vector<Movie>& channelMovies)
{
    const RecordingEntry& entry = list_.recordings()[static_cast<std::size_t>(index)];
    CQuickTime& wrapper = *c_.videoView->movieWrapper;
    const QByteArray narrowPath = QFile::encodeName(entry.filePath);
    const Movie movie = wrapper.movie;
    if (!movie) {
        for (Movie m : channelMovies)
            if (m)
                EngineDisposeMovie(m);
        c_.fileNameText.setText(RecordingTitle(QFile::decodeName(narrowPath)));
        ShowUnplayable(wrapper.lastError, QString::fromStdString(wrapper.lastErrorText));
        return;
    }
    HideUnplayable();
    OpenChannels(entry, channelMovies);
    // A damaged track is left out by the engine; the log says which and why.
    for (long i = 1; i <= EngineTrackCount(movie); ++i) {
        if (!EngineTrackMedia(EngineTrackAt(movie, i))) {
            qCInfo(lcWindow) << "open:" << QString::fromStdString(CurrentEngine().LastErrorText());
        }
    }

    // The record text track as always; where it gives nothing, the camera's other GPS families.
    bool ok = ReadRecordingTracks(movie, entry.filePath, state_.textTrackData, state_.gpsTrack,
                                  c_.gSensorGraph.gSensorSeries(), nullptr,
                                  opening && opening->otherRead ? &opening->other : nullptr);
    if (!ok && !entry.channels.empty()) {
        // The main file has no GPS: the set's channel that carries it gives the route.
        int gpsChannel = opening && opening->setRead ? opening->gpsChannel : -1;
        RecordingFileTracks set = opening && opening->setRead ? std::move(opening->set)
                                                              : ReadSetTracks(entry, &gpsChannel);
        if (gpsChannel >= 0 && set.tracks.family != GpsFamily::None) {
            qCDebug(lcWindow) << "GPS from channel" << entry.channels[static_cast<std::size_t>(gpsChannel)].letter;
            state_.gpsTrack = std::move(set.tracks.gpsTrack);
            c_.gSensorGraph.gSensorSeries().assign(set.tracks.gSensorSeries.begin(), set.tracks.gSensorSeries.end());
            ok = true;
        }
    }
    if (ok && entry.gpsStatus == GpsPresent) {
        c_.mapView.SendRouteToMap(QList<GpsSample>(state_.gpsTrack.begin(), state_.gpsTrack.end()));
    }
    if (ok) {
        list_.SetGpsStatus(index, GpsPresent);  // the map page is tried the next time it is chosen
    }
    // The movie starts at the volume the volume slider shows.
    EngineSetMovieVolume(movie, static_cast<std::int16_t>(c_.volumeSlider.position() * 10));
    PlayMovies();

    // A time scale of 0 with a duration gives 0 seconds rather than a division by zero.
    c_.videoView->SetMovieTiming(EngineMovieDuration(movie), EngineMovieTimeScale(movie));
    qCDebug(lcWindow) << "opened:" << c_.videoView->durationSeconds << "s, GPS track" << (ok ? "read" : "not read")
                      << state_.gpsTrack.size() << "seconds";
    ShowDuration(c_.videoView->durationSeconds);
    c_.fileNameText.setText(RecordingTitle(QFile::decodeName(narrowPath)));
    c_.pauseButton.show();
    c_.playButton.hide();

    const LayoutRect view = VideoViewRect(c_.videoRect);
    PlaceMovies(view.width, view.height);
    c_.videoView->setGeometry(view.x, view.y, view.width, view.height);
    c_.videoView->update();

    state_.recordingLoaded = true;
    state_.advancing = false;
    state_.nextSecond = 0;
    emit RecordingOpened();
}

void CPlaybackController::OnMapDocumentComplete()
{
    c_.mapView.SetMapViewSilent();
    // Only the finished load of the page asked for last stops the watchdog and opens the
    // recording, once. A load that reports in while a later page is on its way (the start page
    // at start-up, a page left before it finished) does neither: the recording is opened once,
    // its route goes to the page that shows it, and a map page that hangs still times out.
    const bool chosenPageLoaded = !c_.mapView.page()->isLoading() &&
                                  c_.mapView.url() == QUrl::fromLocalFile(state_.currentPageUrl);
    qCDebug(lcWindow) << "page loaded (1025):" << c_.mapView.url().fileName() << "asked for"
                      << QFileInfo(state_.currentPageUrl).fileName()
                      << (chosenPageLoaded ? "- it is the one" : "- not the one") << "opened before"
                      << state_.pageLoaded << "stopped" << state_.stopped;
    if (chosenPageLoaded) {
        mapLoadTimer_.stop();
    }
    if (chosenPageLoaded && !state_.pageLoaded) {
        state_.pageLoaded = true;
        if (!state_.stopped) {
            OpenCurrentRecording();
        }
    }
}

void CPlaybackController::OnMapLoadTimeout()
{
    qCDebug(lcWindow) << "watchdog fired:" << QFileInfo(state_.currentPageUrl).fileName() << "has not loaded";
    if (!state_.mapLoadOk && !state_.pageLoaded) {
        // The status page it switched to has not reported its load either. The recording no
        // longer waits for the browser: it is opened now, and the watchdog's work is done.
        qCInfo(lcWindow) << "watchdog: no load report from" << QFileInfo(state_.currentPageUrl).fileName()
                         << "either; the recording is opened without it";
        mapLoadTimer_.stop();
        state_.pageLoaded = true;
        if (!state_.stopped) {
            OpenCurrentRecording();
        }
        return;
    }
    state_.mapLoadOk = false;
    ShowMapForCurrent();  // now the status page; the timer runs on until a page has loaded
}

// ---- Playback control -----------------------------------------------------------------------

void CPlaybackController::PeriodicUpdate()
{
    if (!c_.videoView || !c_.videoView->movieWrapper) {
        return;
    }
    if (state_.recordingLoaded) {
        channels_.Follow();
    }
    TimeScale scale = 0;
    const MovieController controller = c_.videoView->movieWrapper->controller;
    const TimeValue time = controller ? ControllerCurrentTime(controller, &scale) : 0;

    if (state_.recordingLoaded && scale != 0 && time / scale == state_.nextSecond) {
        const int k = state_.nextSecond;
        if (k == 0) {
            qCDebug(lcWindow) << "second 0 shown;" << state_.gpsTrack.size() << "seconds of GPS";
        }
        if (k >= 0 && static_cast<std::size_t>(k) < state_.gpsTrack.size()) {
            const GpsSample& sample = state_.gpsTrack[static_cast<std::size_t>(k)];
            if (ValidIndex(list_.currentRecording(), list_.recordings().size()) &&
                list_.recordings()[static_cast<std::size_t>(list_.currentRecording())].gpsStatus == GpsPresent) {
                if (k == 0) {
                    c_.mapView.RunPageScript(QStringLiteral("showPath()"));
                    c_.mapView.CallPageFunction(QStringLiteral("setstart"), sample.latitude, sample.longitude);
                }
                c_.mapView.CallPageFunction(QStringLiteral("setposition"), sample.latitude, sample.longitude);
                const QString& h = sample.hemispheres;
                c_.longitudeText.setText(
                    CoordinateLabel(h.isEmpty() ? QChar() : h.back(), sample.longitude, QLatin1Char('W')));
                c_.latitudeText.setText(
                    CoordinateLabel(h.isEmpty() ? QChar() : h.front(), sample.latitude, QLatin1Char('S')));
            }
            c_.speedMeter.SetValue(MeterValueForSpeed(sample.speed, std::max(0, c_.unitCombo.currentIndex())));
            c_.gSensorGraph.setCurrentIndex(k);
            c_.gSensorGraph.setHasData(true);
            c_.gSensorGraph.update();
        }
        c_.progressSlider.SetPosition(k);
        c_.timeText.setText(TimeText(k, c_.videoView->durationSeconds));
        // Near the end the next recording is opened ahead, to follow without a stop.
        const int next = list_.currentRecording() + 1;
        if (c_.videoView->durationSeconds - k <= kOpenAheadSeconds && !state_.advancing && openWanted_ < 0 &&
            !UnplayableShown() && ValidIndex(next, list_.recordings().size()) && EngineOpensAhead()) {
            // Not from inside the view's message: the opening's window is a child of the view,
            // whose message would run this update again.
            QTimer::singleShot(0, this, [this, next] {
                if (list_.currentRecording() + 1 == next && state_.recordingLoaded && !state_.advancing &&
                    openWanted_ < 0) {
                    PrepareOpen(next);
                }
            });
        }
        if (k + 1 >= c_.videoView->durationSeconds && !endTimer_.isActive() && FollowsAtOnce(next)) {
            WatchTheEnd();
        }
    }

    if (state_.nextSecond - 1 == c_.videoView->durationSeconds && state_.recordingLoaded) {
        // The movie's last second has been shown: on to the next recording, or stop.
        qCDebug(lcWindow) << "end of movie at second" << c_.videoView->durationSeconds;
        AdvanceToNextRecording();
    } else if (scale != 0 && !state_.advancing) {
        state_.nextSecond = time / scale + 1;
    }
}

void CPlaybackController::AdvanceToNextRecording()
{
    const bool another = list_.StepToNext();
    // The channels stand at the main movie's end until the next recording replaces them.
    channels_.Halt();
    state_.advancing = true;
    state_.nextSecond = 0;
    if (!another) {
        StopPlayback();
        return;
    }
    const int index = list_.currentRecording();
    // The next recording was opened ahead and its route goes to the map page that stands: it
    // follows at once, without the stop picture and without reloading the page. A page that
    // must change (another status, the map page not up) is loaded first, as always; the movie
    // opened ahead waits behind the last frame meanwhile.
    if (FollowsAtOnce(index)) {
        qCInfo(lcWindow) << "on to recording" << index << "opened ahead; the map page stays";
        HideUnplayable();
        openWanted_ = index;
        FinishOpen(std::move(ready_));
        return;
    }
    ShowMapForCurrent();
}

void CPlaybackController::ShowUnplayable(std::int32_t error, const QString& reason)
{
    const auto& texts = unplayableStrings[static_cast<std::size_t>(c_.language)];
    QString why;
    if (error == kEngineTruncatedMovie) {
        why = QString::fromUtf8(texts[kUnplayableCutOff]);
    } else if (error == kEngineFileNotFound) {
        why = QString::fromUtf8(texts[kUnplayableNoFile]);
    } else {
        why = reason.isEmpty() ? QString::fromUtf8(texts[kUnplayableNoReason]) : reason;
    }
    qCInfo(lcWindow) << "cannot play recording" << list_.currentRecording() << "- error" << error << reason;
    channels_.Close();
    unplayableIndex_ = list_.currentRecording();
    notice_.setText(QString::fromUtf8(texts[kUnplayableHeadline]) + QStringLiteral("\n\n") + why);

    // The map side and the readouts as for a recording without GPS; nothing to open when the
    // status page has loaded.
    mapLoadTimer_.stop();
    state_.gpsTrack.clear();
    c_.gSensorGraph.gSensorSeries().clear();
    ClearReadouts();
    c_.gSensorGraph.update();
    const QString url = PageUrl(QStringLiteral("no_gps_file.html"));
    if (state_.currentPageUrl != url) {
        NavigateMapPage(url);
    }
    state_.pageLoaded = true;

    // No time runs; the video area shows the stop picture under the notice.
    c_.videoView->SetMovieTiming(0, 0);
    c_.progressSlider.SetPosition(0);
    ShowDuration(0);
    c_.pauseButton.hide();
    c_.playButton.show();
    const LayoutRect view = VideoViewRect(c_.videoRect);
    c_.videoView->setGeometry(view.x, view.y, view.width, view.height);
    c_.videoView->ShowStopPicture(view.width, view.height);
    notice_.setGeometry(c_.videoView->geometry());
    notice_.show();
    notice_.raise();

    // Next and previous work as for a recording that plays; after a while the list goes on.
    state_.recordingLoaded = true;
    state_.advancing = false;
    state_.nextSecond = 0;
    noticeTimer_.start();
}

void CPlaybackController::HideUnplayable()
{
    noticeTimer_.stop();
    notice_.hide();
    unplayableIndex_ = -1;
}

void CPlaybackController::Play()
{
    if (state_.stopped) {
        return;
    }
    if (CurrentMovie()) {
        PlayMovies();
    }
    c_.pauseButton.show();
    c_.playButton.hide();
}

void CPlaybackController::Pause()
{
    if (state_.stopped) {
        return;
    }
    if (CurrentMovie()) {
        HaltMovies();
    }
    c_.pauseButton.hide();
    c_.playButton.show();
}

void CPlaybackController::StopPlayback()
{
    // Stops a movie, or the notice of a recording that could not be played.
    const Movie movie = CurrentMovie();
    if (!movie && !UnplayableShown()) {
        return;
    }
    qCDebug(lcWindow) << "stop";
    HideUnplayable();
    DropOpenings();
    if (movie) {
        EngineMovieToEnd(movie);
    }
    // The channels' pictures go; the stop picture shows.
    channels_.Close();
    c_.videoView->ShowStopPicture(c_.videoRect.Width(), c_.videoRect.Height());
    c_.videoView->movieWrapper->movie = nullptr;  // forgotten, not released
    ClearReadouts();
    c_.progressSlider.SetMarks({});  // no recording, no events, no clip range
    c_.progressSlider.SetBand(std::nullopt);
    c_.progressSlider.SetPosition(0);
    c_.timeText.setText(TimeText(0, 0));
    c_.fileNameText.setText(QString());
    state_.stopped = true;
    state_.recordingLoaded = false;
    list_.ForgetCurrent();
    ShowStartPage();
}

void CPlaybackController::ShowStartPage() { NavigateMapPage(PageUrl(QStringLiteral("startup.html"))); }

void CPlaybackController::SeekToSlider()
{
    if (const Movie movie = CurrentMovie()) {
        const int second = c_.progressSlider.position();
        state_.nextSecond = second + 1;
        const auto time = static_cast<TimeValue>(static_cast<std::int64_t>(second) * c_.videoView->timeScale);
        EngineSetMovieTime(movie, time);
        channels_.SetTime(time);
    }
}

void CPlaybackController::SetVolume(int position)
{
    if (const Movie movie = CurrentMovie()) {
        EngineSetMovieVolume(movie, static_cast<std::int16_t>(position * 10));
    }
}

// ---- The recording list's access to playback ------------------------------------------------

bool CPlaybackController::ListHost::HasMovie() const
{
    // A recording whose notice says it cannot be played counts as held: a new list stops it.
    return p.CurrentMovie() || p.UnplayableShown();
}

void CPlaybackController::ListHost::HaltMovie()
{
    if (p.CurrentMovie()) {
        p.HaltMovies();
    }
}

QString CPlaybackController::ListHost::BrowseForFolder()
{
    return p.services_.browseForFolder ? p.services_.browseForFolder() : QString();
}

// ---- The channels of the playing recording --------------------------------------------------

void CPlaybackController::OpenChannels(const RecordingEntry& entry, const std::vector<Movie>& opened)
{
    frontChannel_ = 0;
    if (entry.channels.empty()) {
        for (Movie m : opened)
            if (m)
                EngineDisposeMovie(m);
        return;  // a recording of one channel: its movie alone, as always
    }
    std::vector<ChannelSource> sources;
    for (const RecordingChannel& channel : entry.channels) {
        sources.push_back(
            ChannelSource{channel.letter, QFile::encodeName(channel.filePath).toStdString(), channel.videoTrack});
    }
    CQuickTime& wrapper = *c_.videoView->movieWrapper;
    channels_.Open(wrapper.movie, wrapper.naturalBox, sources, c_.videoView.get(), opened);
    for (std::size_t i = 0; i < channels_.Count(); ++i) {
        if (!frontLetter_.isNull() && channels_.LetterAt(i) == frontLetter_) {
            frontChannel_ = i;
        }
    }
    qCInfo(lcWindow) << "channels:" << channels_.Count() << "of" << entry.channels.size() << "open, main picture"
                     << channels_.LetterAt(frontChannel_);
}

std::vector<LayoutRect> CPlaybackController::ChannelPlaces(int width, int height) const
{
    std::vector<ChannelPicture> pictures;
    for (std::size_t i = 0; i < channels_.Count(); ++i) {
        const EngineRect box = channels_.NaturalBoxAt(i);
        pictures.push_back(ChannelPicture{box.right - box.left, box.bottom - box.top});
    }
    return PlaceChannels(width, height, pictures, frontChannel_, channelView_);
}

void CPlaybackController::PlaceMovies(int width, int height)
{
    if (ready_ && ready_->inEngine) {
        // The recording opened ahead stays as large as the view, behind the playing one.
        const EngineRect whole{0, 0, Reduce16(height), Reduce16(width)};
        std::vector<Movie> ahead = ready_->channelMovies;
        ahead.push_back(ready_->movie);
        for (Movie m : ahead) {
            EngineRect box;
            EngineGetMovieBox(m, &box);
            if (m && box.right > box.left) {
                EngineSetMovieBox(m, whole);
            }
        }
    }
    const Movie movie = CurrentMovie();
    if (!movie) {
        return;
    }
    if (channels_.Count() < 2) {
        EngineRect box;
        box.bottom = Reduce16(height);
        box.right = Reduce16(width);
        EngineSetMovieBox(movie, box);
        return;
    }
    std::vector<EngineRect> boxes;
    for (const LayoutRect& r : ChannelPlaces(width, height)) {
        boxes.push_back(EngineRect{Reduce16(r.y), Reduce16(r.x), Reduce16(static_cast<long long>(r.y) + r.height),
                                   Reduce16(static_cast<long long>(r.x) + r.width)});
    }
    channels_.SetBoxes(boxes, frontChannel_);
}

void CPlaybackController::HaltMovies()
{
    if (const Movie movie = CurrentMovie()) {
        EngineHaltMovie(movie);
        channels_.Halt();
    }
}

void CPlaybackController::PlayMovies()
{
    if (const Movie movie = CurrentMovie()) {
        EnginePlayMovie(movie);
        channels_.Play();
    }
}

void CPlaybackController::CycleChannelView()
{
    if (channels_.Count() < 2) {
        return;  // a recording of one channel has no views
    }
    channelView_ = NextChannelView(channelView_);
    qCInfo(lcWindow) << "channel view" << int(channelView_);
    if (c_.videoView) {
        PlaceMovies(c_.videoView->width(), c_.videoView->height());
    }
}

void CPlaybackController::OnVideoClick(const QPoint& pos)
{
    if (channels_.Count() < 2) {
        return;
    }
    swapAt_ = pos;
    swapTimer_.start();
}

void CPlaybackController::OnVideoDoubleClick() { swapTimer_.stop(); }

void CPlaybackController::TakeChannelScreenshots(const QString& folder, const QDateTime& at)
{
    for (std::size_t i = 1; i < channels_.Count(); ++i) {
        const QString path = TakeChannelScreenshot(channels_.MovieAt(i), channels_.LetterAt(i), folder, at);
        qCInfo(lcWindow) << "screenshot of channel" << channels_.LetterAt(i) << (path.isEmpty() ? "not saved" : path);
    }
    // The main movie plays on after its screenshot; so do its channels.
    if (channels_.Count() > 1) {
        channels_.Play();
    }
}

// ---- Opening off the window's thread --------------------------------------------------------

bool CPlaybackController::EngineOpensAhead() const { return c_.videoView && CurrentEngine().OpensAhead(); }

int CPlaybackController::OpenedAhead() const { return ready_ && ready_->inEngine ? ready_->index : -1; }

bool CPlaybackController::Matches(const RecordingOpening& opening) const
{
    if (!ValidIndex(opening.index, list_.recordings().size()))
        return false;
    const RecordingEntry& now = list_.recordings()[static_cast<std::size_t>(opening.index)];
    if (now.filePath != opening.entry.filePath || now.channels.size() != opening.entry.channels.size())
        return false;
    for (std::size_t i = 0; i < now.channels.size(); ++i) {
        if (now.channels[i].filePath != opening.entry.channels[i].filePath ||
            now.channels[i].videoTrack != opening.entry.channels[i].videoTrack)
            return false;
    }
    return true;
}

void CPlaybackController::PrepareOpen(int index)
{
    if (!ValidIndex(index, list_.recordings().size()) || !c_.videoView || !c_.videoView->movieWrapper)
        return;
    if (ready_ && ready_->index == index && Matches(*ready_))
        return;
    if (ready_) {
        qCInfo(lcWindow) << "recording" << ready_->index << "opened ahead is not wanted; released";
        ready_.reset();
    }
    if (preparing_ && preparing_->index == index && Matches(*preparing_))
        return;
    auto opening = std::make_shared<RecordingOpening>();
    opening->index = index;
    opening->entry = list_.recordings()[static_cast<std::size_t>(index)];
    preparing_ = opening;  // before the engine's part, which sends the view messages
    // The engine's part on this thread: the port the movies will draw into, a player made ahead.
    opening->main = c_.videoView->movieWrapper->BeginOpenMovie(QFile::encodeName(opening->entry.filePath).constData());
    for (std::size_t i = 1; i < opening->entry.channels.size(); ++i) {
        EngineSetDrawPort(EngineWindowPort(c_.videoView.get()), nullptr);
        opening->channels.push_back(
            EngineBeginOpenMovie(QFile::encodeName(opening->entry.channels[i].filePath).toStdString()));
    }
    qCDebug(lcWindow) << "opening recording" << index << "off the window's thread" << opening->entry.filePath;
    opener_.Start(CMovieOpener::Job{[opening] { opening->Run(); }, [this, opening] { Prepared(opening); }});
}

void CPlaybackController::Prepared(const std::shared_ptr<RecordingOpening>& opening)
{
    if (preparing_ == opening)
        preparing_.reset();
    const int current = list_.currentRecording();
    if (!Matches(*opening) || state_.stopped) {
        qCDebug(lcWindow) << "recording" << opening->index << "opened, no longer wanted";
        return;
    }
    if (opening->index == current) {
        ready_ = opening;
        if (openWanted_ == current) {
            FinishOpen(std::move(ready_));
        }
        return;  // its page is still loading
    }
    if (opening->index == current + 1 && openWanted_ < 0 && state_.recordingLoaded && !state_.advancing &&
        !UnplayableShown()) {
        ready_ = opening;
        TakeInAhead(*ready_);
        return;
    }
    qCDebug(lcWindow) << "recording" << opening->index << "opened, no longer wanted";
}

void CPlaybackController::TakeInAhead(RecordingOpening& opening)
{
    opening.error = EngineFinishOpenMovie(std::move(opening.main), &opening.movie);
    if (!opening.movie) {
        opening.errorText = CurrentEngine().LastErrorText();
    }
    opening.channelMovies.assign(1, nullptr);
    for (std::size_t i = 0; i < opening.channels.size(); ++i) {
        Movie channel = nullptr;
        if (const OSErr err = EngineFinishOpenMovie(std::move(opening.channels[i]), &channel); err != noErr) {
            qCWarning(lcWindow) << "channel" << opening.entry.channels[i + 1].letter << "left out: error" << err
                                << QString::fromStdString(CurrentEngine().LastErrorText());
        }
        opening.channelMovies.push_back(channel);
    }
    opening.channels.clear();
    opening.inEngine = true;
    // Behind the playing movies and over the whole video area, so that the first frame is there
    // under the last one; a movie without a video track to put behind waits out of sight.
    const LayoutRect view = VideoViewRect(c_.videoRect);
    const EngineRect whole{0, 0, Reduce16(view.height), Reduce16(view.width)};
    std::vector<Movie> movies = opening.channelMovies;
    movies[0] = opening.movie;
    for (std::size_t i = 0; i < movies.size(); ++i) {
        if (!movies[i])
            continue;
        const int videoTrack = i < opening.entry.channels.size() ? opening.entry.channels[i].videoTrack : 0;
        if (Track track = VideoTrackOf(movies[i], videoTrack)) {
            EngineSetTrackLayer(track, kLayerBehind);
            EngineSetMovieBox(movies[i], whole);
        } else {
            EngineSetMovieBox(movies[i], EngineRect{});
        }
    }
    qCInfo(lcWindow) << "recording" << opening.index
                     << "opened ahead:" << (opening.movie ? "ready" : "cannot be played") << "with"
                     << opening.channelMovies.size() - 1 << "further channels";
}

void CPlaybackController::FinishOpen(std::shared_ptr<RecordingOpening> opening)
{
    openWanted_ = -1;
    const int index = opening->index;
    CQuickTime& wrapper = *c_.videoView->movieWrapper;
    qCDebug(lcWindow) << "open" << opening->entry.filePath << (opening->inEngine ? "(opened ahead)" : "");
    // The channels of the recording before go with it; the new ones open over the new movie.
    channels_.Close();
    std::vector<Movie> channelMovies;
    if (opening->inEngine) {
        wrapper.TakeMovie(QFile::encodeName(opening->entry.filePath).constData(), opening->movie, opening->error,
                          opening->errorText);
        opening->movie = nullptr;
        channelMovies = std::move(opening->channelMovies);
        opening->channelMovies.clear();
    } else {
        wrapper.FinishOpenMovie(std::move(opening->main));
        channelMovies.assign(1, nullptr);
        for (std::size_t i = 0; i < opening->channels.size(); ++i) {
            Movie movie = nullptr;
            if (const OSErr err = EngineFinishOpenMovie(std::move(opening->channels[i]), &movie); err != noErr) {
                qCWarning(lcWindow) << "channel" << opening->entry.channels[i + 1].letter << "left out: error" << err
                                    << QString::fromStdString(CurrentEngine().LastErrorText());
            }
            channelMovies.push_back(movie);
        }
    }
    if (wrapper.movie && opening->inEngine) {
        // In front again, as every movie starts; a set's channels are stacked by their places.
        if (Track track = VideoTrackOf(
                wrapper.movie, opening->entry.channels.empty() ? 0 : opening->entry.channels.front().videoTrack)) {
            EngineSetTrackLayer(track, 0);
        }
    }
    MovieOpened(index, opening.get(), channelMovies);
}

void CPlaybackController::DropOpenings()
{
    openWanted_ = -1;
    ready_.reset();
    preparing_.reset();
    opener_.DropWaiting();
}

bool CPlaybackController::FollowsAtOnce(int index) const
{
    if (!ready_ || !ready_->inEngine || !ready_->movie || ready_->index != index || !Matches(*ready_))
        return false;
    const RecordingEntry& entry = list_.recordings()[static_cast<std::size_t>(index)];
    return entry.gpsStatus == GpsPresent && state_.networkOk && state_.mapLoadOk && state_.pageLoaded &&
           state_.currentPageUrl == PageUrl(QStringLiteral("googlearth.html"));
}

void CPlaybackController::WatchTheEnd()
{
    const Movie movie = CurrentMovie();
    if (!movie || !state_.recordingLoaded || state_.advancing || c_.pauseButton.isHidden() ||
        c_.videoView->timeScale <= 0 || !FollowsAtOnce(list_.currentRecording() + 1)) {
        return;  // paused, stopped or moved on: the view's clock sees to the end
    }
    const double leftMs = double(EngineMovieDuration(movie) - EngineGetMovieTime(movie)) * 1000.0 /
                          c_.videoView->timeScale;
    if (leftMs > kEndSlackMs) {
        endClockReached_ = false;
        endTimer_.start(int(leftMs));
        return;
    }
    if (!endClockReached_) {
        // The clock is at the end; the picture follows it a little later.
        endClockReached_ = true;
        endTimer_.start(kPictureLagMs);
        return;
    }
    endClockReached_ = false;
    qCDebug(lcWindow) << "end of movie" << leftMs << "ms before its last frame's time is out; on at once";
    AdvanceToNextRecording();
}

void CPlaybackController::ReleaseMovies()
{
    endTimer_.stop();
    opener_.Wait();
    DropOpenings();
    channels_.Close();
}
