#include "ClipExport.h"

#include <QFileInfo>

// Placeholder until the writer lands: refuses everything, writes nothing.
ClipExportResult ExportClip(const ClipExportRequest&, const std::atomic_bool&, const ClipExportProgress&)
{
    ClipExportResult result;
    result.status = ClipExportStatus::Unplayable;
    result.message = QStringLiteral("export is not available yet");
    return result;
}

QString DefaultClipPath(const QString& videosFolder, const QString& recordingName, double from, double to)
{
    return videosFolder + QStringLiteral("/Vindrel/") + recordingName + QLatin1Char('_') +
           QString::number(static_cast<long long>(from)) + QLatin1Char('-') +
           QString::number(static_cast<long long>(to)) + QStringLiteral(".mp4");
}
