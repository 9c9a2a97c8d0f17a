# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # the DOS time is checked against the host's wall clock, which the real-time clock follows
  SpeedGraphTest.TimerRunsEightTimesFasterAndTheDosTimeComesBackFromTheClock
  # two threads run to a minute's limit side by side: on a clock that moved with their readings
  # each would spend the other's time; a sped-up real clock gives each the same minute
  SideBySideTest.SeekTestsToTheirTimeLimits
)
