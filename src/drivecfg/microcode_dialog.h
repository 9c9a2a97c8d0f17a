// "Загрузка микрокода" (cmMicrocode): a firmware file (*.ldr) sent with DOWNLOAD MICROCODE, into
// the drive's memory only or for permanent use, with the "Загрузка" window following the blocks.
#pragma once

void downloadMicrocode();
