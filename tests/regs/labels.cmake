# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): a save killed after a real-time sleep.
set(timing_tests
  FileReplacement.KilledSaveLeavesNothingBehind
)
