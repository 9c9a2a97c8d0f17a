# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit). None: the given-up reads and the erase windows' times run on the
# manual clock.
set(timing_tests)
