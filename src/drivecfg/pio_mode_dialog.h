// "Выбор PIO" (cmTransferMode): a PIO mode for the drive and the Intel IDE controller at once.
#pragma once

void selectPioMode();
