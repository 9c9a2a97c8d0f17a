// "Установка Max. LBA" (cmMaxLba): the drive's highest user sector, temporary or permanent.
#pragma once

void setMaxLba();
