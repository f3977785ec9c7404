#pragma once
// The records view of the menu item "記録": a message box with, for every
// opponent met, the wins and losses, the best keys a minute and accuracy and
// the keys a minute of the last ten fights.

#include "scenes/records.h"

#include <cstdint>

// The view's Shift-JIS text for a book as loadRecords left it (its result and
// the name a damaged file was set aside under). Valid until the next call.
const char* recordsViewText(const RecordBook* book, int32_t loadResult, const char* setAsideName);
// Reads the records (setting a damaged file aside) and shows them, modal.
void showRecords();
