#pragma once
// The clip export's logging category, "vindrel.export" (off by default; --verbose switches it on).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)
