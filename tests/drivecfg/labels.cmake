# Tests of this folder whose point is time on a clock that runs with the host's (label timing;
# the others are unit).
set(timing_tests
  # a READ NATIVE MAX that outlasts the BSY time-out
  ConfigDialogs.MaxLbaDefaultWhoseReadIsGivenUpFails
  MaxLba.NativeMaximumReadGivenUpSetsNothing
  # the erase windows' time gone and left, the erase wait's ticks
  FastEraseWindow.ShowsTheTimeGoneAndLeftUntilEsc
  SecurityErase.TheNoticeShowsTheTimeGoneAndLeftAndTheUnfinishedBoxTellsOfTheReset
  SecuritySequences.TheEraseWaitTellsItsWindowEveryTickUntilEsc
)
