# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): waits for serial bytes that must run out or be beaten.
set(timing_tests
  RingBufferWait.TakesAByteThatArrivesWhileItWaits
  RingBufferWait.GivesUpWhenNothingArrivesWithinTheLimit
  TerminalScreenTest.APositionSequenceWhoseBytesNeverComeIsDropped
)
