# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # SRST held for its time, BIOS ticks on the real-time clock
  AtaSoftResetTest.HoldsSrstForTheGivenTimeThenReleasesIt
  TicksSinceTest.AcrossMidnight
  # waits that must run out, in ticks or at the BSY time-out
  AtaWaitTest.TicksTimeOutAfterTheLimit
  DriveWaitTest.ReadyAndTimedOut
  DriveWaitTest.EscStopsTheWaitsThatAskForIt
  DriveWaitTest.TheOldWaitsKeepTheirReturnValues
  DriveWaitTest.EscBetweenCommandsHoldsOnlyTheHandleItIsMadeFor
  VirtualPcAppTest.SoftResetEndsABusyDrive
  VirtualPcAppTest.SpindleStopOfADriveThatStaysBusyIsAnError
  # the "Ожидание BSY" dialog after a one-second time-out
  BsyWaitTest.DialogShowsTheTimeAndTheThreeWays
  BsyWaitTest.EscTakesTheChosenItemToo
  BsyWaitTest.WaitOnUntilTheDriveIsReady
  BsyWaitTest.WaitOnUntilEscAbandons
  BsyWaitTest.DrqThatNeverComesIsBoundedByTheSameDialog
  BsyWaitTest.DialogSaysWhatTheDriveHasNotDone
  BsyWaitTest.AbandonedReadFailsAndLeavesZeros
  BsyWaitTest.AbandonedSpindleStopIsAnError
  BsyWaitDeathTest.EmergencyExitEndsWithCodeEightWithoutSaving
)
