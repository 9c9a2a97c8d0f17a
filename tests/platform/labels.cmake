# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): the scaled clock itself, with threads that read it while it changes.
set(timing_tests
  ScaledClock.MachineTimeRunsAtTheSpeedupAndStaysContinuous
  ScaledClock.ANewSpeedupWakesASleeperThatSleepsTheRestAtTheNewSpeed
  ScaledClock.MachineTimeNeverRunsBackwardsWhileTheSpeedupChanges
  BiosClock.TicksReadFromOtherThreadsWhileTheRateChanges
)
