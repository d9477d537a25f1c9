#pragma once
// The command-line options, handled before any window or display is needed.

#include <QStringList>

#include <optional>

class QTextStream;

/// Runs the option named by args (args[0] is the program) and returns the exit status, or nothing
/// when args name no option and the player window should open.
std::optional<int> RunCommandLineOption(const QStringList& args, QTextStream& out, QTextStream& err);

/// `--dump-track FILE`: the recording's GPS log status and its GPS track, one element a line.
int DumpTrack(const QString& file, QTextStream& out, QTextStream& err);

/// `--export-gpx FILE [OUT]`: the recording's GPS track as GPX 1.1, to OUT or to out.
int ExportGpx(const QString& file, const QString& outPath, QTextStream& out, QTextStream& err);

/// `--families FILE`: every GPS family found in the file (the native records first), one a line:
/// its name, its elements and the elements with a fix.
int ListFamilies(const QString& file, QTextStream& out, QTextStream& err);

/// `--export FILE FROM TO OUT [--overlay]` (args from FILE on): the clip of seconds FROM to TO, with
/// its GPS track and a GPX file beside it; one line on err for a refusal.
int ExportClipCommand(const QStringList& args, QTextStream& err);
