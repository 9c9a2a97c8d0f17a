// "Установка уровня шума" (cmNoiseLevel): the drive's automatic acoustic management level.
#pragma once

void setNoiseLevel();
