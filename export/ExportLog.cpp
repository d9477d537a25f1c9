/*
 * Defines lcExport, logging only warnings and worse unless switched on.
 */
#include "ExportLog.h"

Q_LOGGING_CATEGORY(lcExport, "vindrel.export", QtWarningMsg)
