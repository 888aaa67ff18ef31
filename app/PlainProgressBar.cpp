#include "PlainProgressBar.h"

// Screen readers are not served by this text when it is hidden: the bar's accessible
// value is its own percentage then.
QString TPlainProgressBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }
