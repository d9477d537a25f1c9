/*
 * Defines the Qt logging category for window messages.
 */
#include "ui/WindowLog.h"

// Debug and info messages stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcWindow, "vindrel.window", QtWarningMsg)
