# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit). Waits that run out are tested on the manual clock
# (TerminalMachineTest::bootOnManualClock); what stays here needs the host's time.
set(timing_tests
  # The byte comes from a thread that sleeps in host time; on a manual clock the wait would
  # run out at the host's pace, not the machine's.
  RingBufferWait.TakesAByteThatArrivesWhileItWaits
)
