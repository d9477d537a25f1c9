#pragma once
// A file that appears under its name only when it is complete. It is written as an unnamed file
// in the target folder (O_TMPFILE), so a cancel, a failure, a crash or a kill leaves nothing; on
// a file system without unnamed files, under a hidden name ending in ".part" (never a recording's
// ending), removed on every path but a kill. Publishing never replaces an existing file.

#include <QString>

class ClipTarget {
public:
    ClipTarget() = default;
    ClipTarget(const ClipTarget&) = delete;
    ClipTarget& operator=(const ClipTarget&) = delete;
    ~ClipTarget();

    /// Creates the file in folder; false with errno's text in *why when the folder cannot be
    /// written.
    bool Create(const QString& folder, QString* why);
    /// The path through which the file is written (and read back).
    QString Path() const { return path_; }
    /// Flushes the file to the disk and gives it the name target; false (and the file is left
    /// unnamed) when target exists or the folder refuses.
    bool Publish(const QString& target, QString* why);

private:
    int fd_ = -1;
    QString path_;
    QString named_;  // the hidden name, when the file system has no unnamed files
    bool published_ = false;
};
