# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): the time-stamp counter's gate answers only against the host's own clock.
set(timing_tests
  JobTimeGate.SurelyBelowNeverOutrunsTheClock
)
