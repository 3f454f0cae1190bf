// The watch over a quit asked for from outside (SIGTERM: the desktop or the session ending).
// The request normally reaches the main loop as a quit event, which the loop answers at the start
// of its next turn; a turn stuck in a long load would leave it unheard. While the watch runs, the
// first SIGTERM also starts a clock: when the loop has not ended `seconds` later, the process ends
// at once as SIGTERM ends any program. Per-user files are replaced by renames, so ending between
// two writes loses at most what was not saved yet, never a file.
#pragma once

namespace plat {

// Starts watching; the handler that was there (SDL's, which makes the quit event) is still called.
void StartQuitWatch(unsigned seconds);
// Stops the watch and its clock and puts the handlers back as they were; safe when not watching.
void StopQuitWatch();

}  // namespace plat
