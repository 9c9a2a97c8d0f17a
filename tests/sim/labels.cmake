# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit): durations the drives and the serial peer take, polls that rest, the
# speed-up of the machine's clock.
set(timing_tests
  BusyPollTest.APollOnALongCommandRestsAndSeesItsEndOnTime
  BusyPollTest.ADriveThatWaitsOnTheHostRestsThePoll
  BusyPollTest.CommandTimeCountsTheDriveNotTheHost
  ConsoleTest.BytesArriveAtTheProgrammedSpeed
  FaultsTest.SlowSectorsCostTheirTime
  FaultsTest.UnreadableSectorsTakeTheRetriesFirst
  FaultsTest.SlowCommandFault
  FaultsTest.TimeScaleShortensDurationsWithoutReorderingEvents
  HostileTest.VanishedDriveComesBackByItself
  MachineTest.TimeStampCounterCountsMachineTimeFromItsPreset
  PacedSender.StopsAtOnceWhileAByteWaitsForItsCharacterTime
  PacedSender.ACharacterTimeFollowsAChangeOfTheTimeScale
  ReadWriteTest.StandbySpinsUpOnTheNextMediumCommand
  SecurityTest.EraseTakesItsTimeAndClearsTheMedium
  SmartTest.OffLineShortSelfTestRunsInTheBackgroundForItsTime
  SmartTest.ExtendedSelfTestFailsAtTheFirstUnreadableSector
  SmartTest.CaptiveSelfTestHoldsBsyForItsDuration
  TaskFileTest.ResetTakesTheDrivesResetTime
)
