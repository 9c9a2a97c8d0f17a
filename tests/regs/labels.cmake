# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # a child process killed mid-write after a real sleep: no machine clock reaches into it
  FileReplacement.KilledSaveLeavesNothingBehind
)
