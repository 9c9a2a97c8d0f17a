# Tests of this folder whose point is time on the host's clock (label timing): the event loop's
# wake-up, the frame rate, the wait for a frame under way. The screen layer times itself with the
# host's steady clock and threads of its own, which no machine clock holds.
set(timing_tests
  # another thread's wake-up must end the event loop's real wait within half its time-out
  Program.AnIdleLoopWaitsQuietlyAndWakeUpEndsTheWaitAtOnce
  # the presenter thread's frames of 20 host milliseconds against a loop of writes
  Screen.RapidDrawingIsPresentedAtAFrameRateNotPerWrite
  # the presenter thread is given real time (sleeps of 50 ms) in which it must present nothing
  Screen.NothingIsPresentedWhileNothingChanges
  # a presenter thread's real sleep inside the output gate, which the reset must wait out
  TerminalOutputGate.OutputUnderWayIsWaitedForBeforeTheReset
)
# The demo program driven in tmux, as tests/e2e drives MORV (label e2e).
set(e2e_tests
  Terminal.*
  Terms/TerminalTypes.*
  SmallTerminal.*
  FatalSignals.*
)
