# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): the scaled clock itself, with threads that read it while it changes.
set(timing_tests
  # The scaled clock's speed-up against the host's steady clock.
  ScaledClock.MachineTimeRunsAtTheSpeedupAndStaysContinuous
  # A real sleeper on the scaled clock, woken by a change of the speed-up.
  ScaledClock.ANewSpeedupWakesASleeperThatSleepsTheRestAtTheNewSpeed
  # A reader thread against the scaled clock's speed-up changes, which only it has.
  ScaledClock.MachineTimeNeverRunsBackwardsWhileTheSpeedupChanges
)
