# Tests of this folder whose point is time on the host's clock (label timing): the event loop's
# wake-up, the frame rate, the wait for a frame under way.
set(timing_tests
  Program.AnIdleLoopWaitsQuietlyAndWakeUpEndsTheWaitAtOnce
  Screen.RapidDrawingIsPresentedAtAFrameRateNotPerWrite
  Screen.NothingIsPresentedWhileNothingChanges
  TerminalOutputGate.OutputUnderWayIsWaitedForBeforeTheReset
)
# The demo program driven in tmux, as tests/e2e drives MORV (label e2e).
set(e2e_tests
  Terminal.*
  Terms/TerminalTypes.*
  SmallTerminal.*
  FatalSignals.*
)
