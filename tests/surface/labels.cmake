# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # the DOS time is checked against the host's wall clock, which the real-time clock follows
  SpeedGraphTest.TimerRunsEightTimesFasterAndTheDosTimeComesBackFromTheClock
)
