/*
 * Passes the block and its used length unchanged to runBufferViewer.
 */
#include "regs/exchange_buffer_view.h"

#include "editors/dump_window.h"

void showBufferViewer(XmsBlock& block, uint32_t length) {
    runBufferViewer(block, length);
}
