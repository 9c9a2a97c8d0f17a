# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): saves and logs killed at moments taken from the host's clock.
set(timing_tests
  SaveKillTest.KilledSaveLeavesThePreviousOrTheNewFileWholeAndNothingElse
  SaveKillTest.KilledSaveInAFolderThatTakesNoNewFilesLeavesThePreviousFile
  TerminalLogFaults.KilledWhileLoggingLeavesWholeRows
)
