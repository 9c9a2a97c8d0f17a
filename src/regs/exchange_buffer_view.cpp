#include "regs/exchange_buffer_view.h"

#include "tv/tv.h"

// The viewer and editor of the buffer is not part of the program yet; until it is, the user
// is told so here, the one place that opens it.
void showBufferViewer(XmsBlock&, uint32_t) {
    messageBox(cp866("\x03Просмотр буфера пока недоступен"), mfInformation | mfOKButton);
}
