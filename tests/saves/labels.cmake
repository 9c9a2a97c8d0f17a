# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): saves and logs killed at moments taken from the host's clock. The one
# saving or logging is a child process, which no clock of the test's can hold.
set(timing_tests
  # a child saving in a loop is killed after a real sleep of random length
  SaveKillTest.KilledSaveLeavesThePreviousOrTheNewFileWholeAndNothingElse
  # the same in a folder that takes no new files
  SaveKillTest.KilledSaveInAFolderThatTakesNoNewFilesLeavesThePreviousFile
  # a child writing the terminal log is killed after a real sleep of random length
  TerminalLogFaults.KilledWhileLoggingLeavesWholeRows
)
