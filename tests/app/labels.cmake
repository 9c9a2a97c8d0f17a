# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): the half-second beep.
set(timing_tests
  DoneBeepTest.ThreeHundredHertzForHalfASecondWhenSwitchedOn
)
