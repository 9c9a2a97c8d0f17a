// cmSmartTestLog and cmSmartErrorLog: the log is read once and shown one record per modal
// dialog, from the most recent record on, with "Следующий" / "Предыдущий" stepping through the
// record numbers.
#pragma once

void showSelfTestLog();
void showErrorLog();
