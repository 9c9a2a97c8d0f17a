# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # a drive that stays busy or never offers its sector: the wait runs out at the BSY time-out
  SmartAttributeReadTest.Failures
  SmartAttributeReadTest.UnansweredProbeFailsWithoutAnotherCommand
  SmartAttributeReadTest.DataSectorThatIsNeverOfferedIsAFailure
  SmartLogReadTest.RejectedOrUnreadableLogIsAnError
  SmartLogReadTest.AnEnableLeftBusyReadsNoLog
  CaptiveSelfTest.AStatusSectorThatCannotBeReadIsNoVerdict
  CaptiveSelfTest.SMARTThatDoesNotAnswerIsToldOnce
  SmartWindowTest.AGivenUpSwitchOnIsToldOnce
  # the time of a captive self-test as it passes
  CaptiveSelfTest.TheTimeGoesToTheWindowWhileTheDriveIsBusy
)
