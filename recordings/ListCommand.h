#pragma once
// "vindrel --list DIR": the recordings of a folder in list order, without a display;
// "vindrel --trips DIR": its trips; and "vindrel --events FILE": the G-sensor events of one
// recording. The folder commands take what they can from the catalogue and keep what they read
// there.

#include <QString>
#include <QTextStream>

/// Scans dir as the folder command does, orders it by file time and writes one line per
/// recording (a set of channels is one): dateText, a tab, the GPS status the window gives a
/// recording named to it (the rating of a GPS log beside any of its files; without one, where
/// another family than the native records gives the track, the rating of its fixes), a tab, the
/// main file's full path, a tab, the trip number (from 1), a tab, the channel letters in F, R, B, I
/// order joined by commas ("F", "F,R"); UTF-8. A folder that cannot be read: a message on err and
/// status 1; else 0.
int RunListCommand(const QString& dir, QTextStream& out, QTextStream& err);

/// Scans dir as --list does and writes one line per trip, tab-separated: the trip number (as
/// --list numbers them), the first and the last recording's main file, the start (the first
/// recording's file time less its length) and the end (the last one's file time) as
/// "yyyy-MM-dd hh:mm:ss" in local time ("-" where a file's time cannot be read), the duration in
/// seconds, the distance driven in km with three decimals (great-circle distances between
/// consecutive fixes, across the trip's recordings), the top speed in km/h and the number of
/// G-sensor events. A folder that cannot be read: a message on err and status 1; else 0.
int RunTripsCommand(const QString& dir, QTextStream& out, QTextStream& err);

/// One line per event of the recording: first second, a tab, last second, a tab, the peak value
/// ("%.3f"). Nothing for a recording without events. A file that is no recording: a message on
/// err and status 1; else 0.
int RunEventsCommand(const QString& file, QTextStream& out, QTextStream& err);
