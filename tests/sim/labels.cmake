# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit). The order of events and the drives' durations are tested on the
# manual clock (SimFixture::bootOnManualClock); what stays here needs the host's time.
set(timing_tests
  # The console's bytes are paced by a thread of its own that waits in host time between its
  # readings of the clock: no manual clock holds it.
  ConsoleTest.BytesArriveAtTheProgrammedSpeed
  # The scaled clock's own speed-up: the same commands at two speeds.
  FaultsTest.TimeScaleShortensDurationsWithoutReorderingEvents
  # The sender's thread against a scaled clock slowed right down: stopping it must not wait.
  PacedSender.StopsAtOnceWhileAByteWaitsForItsCharacterTime
  # The sender's thread follows a change of the scaled clock's speed-up while it waits.
  PacedSender.ACharacterTimeFollowsAChangeOfTheTimeScale
)
