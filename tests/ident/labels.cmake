# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): waits on a busy or absent drive that must run out.
set(timing_tests
  DriveIdentityTest.NoDriveGivesNoIdentify
  DriveIdentityTest.ANativeMaximumReadFromABusyDriveIsAFailure
  DriveIdentityTest.AWaitOnABusyDriveEndsAcrossTheCounterWrap
  PassportWindowTest.ABusyPassportIsReadAgainWhenTheUserAsks
  PassportWindowTest.ADriveThatStopsAnsweringShowsItIsBusyWithoutADialog
  PassportWindowTest.AFailedNativeMaximumTouchesOnlyTheLbaLimitRow
)
