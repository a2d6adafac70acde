#pragma once

// The program's designed waits in one place (milliseconds unless the name says otherwise).
// Operations wait through Interaction::sleep, so tests with a fake clock do not spend them.
namespace Waits {

// Long loops pass through the event loop at most this often instead of after every row:
// the window stays responsive while the cost of pumping stays negligible.
inline constexpr int pumpIntervalMs = 20;

// M.E.Doc's database: a pause before each attempt to open it, a pause between failed attempts,
// and how many attempts follow the first before it counts as unreachable.
inline constexpr int databaseAttemptPauseMs = 100;
inline constexpr int databaseRetryPauseMs = 200;
inline constexpr int databaseRetries = 10;
// While M.E.Doc holds its database, it is asked again after this long.
inline constexpr int databaseRecheckMs = 1000;
// After an M.E.Doc window was asked to close: time for it to let go of its database.
inline constexpr int medocCloseMs = 10000;

// 1C scripts: the poll of the script host, the pause between attempts to open the result file
// with no sharing, how many attempts once the host has ended, and the longest waits for a read
// and for posting codes.
inline constexpr int scriptHostPollMs = 10;
inline constexpr int fileFreePauseMs = 100;
inline constexpr unsigned resultFileTries = 10;
inline constexpr int oneCReadTimeoutMs = 600000;
inline constexpr int postInnTimeoutMs = 120000;

} // namespace Waits
