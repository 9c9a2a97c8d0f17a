# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit). None: the waits on a busy or absent drive that must run out run on the
# manual clock (bootOnManualClock), so they are unit.
set(timing_tests)
