# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): every drive wait on a hostile channel stays within its bound.
set(timing_tests
  Seeds/HostileWalkTest.EveryCommandOnEveryPlaceThreeTimes/*
)
