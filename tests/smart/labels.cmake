# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit). None: the waits that run out at the BSY time-out and the time line of a
# captive self-test run on the manual clock (bootOnManualClock), so they are unit.
set(timing_tests)
