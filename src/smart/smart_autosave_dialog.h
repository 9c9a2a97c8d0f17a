// cmSmartAutosave: the choice "Включить" / "Отключить" / "Отмена", then the switch.
#pragma once

void smartAutosave();
