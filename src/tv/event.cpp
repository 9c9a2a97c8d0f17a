/*
 * Both methods overwrite this event with what the shared TEventQueue hands out.
 */
#include "tv/event.h"

#include "tv/eventqueue.h"

void TEvent::getMouseEvent() {
    TEventQueue::getMouseEvent(*this);
}

void TEvent::getKeyEvent() {
    TEventQueue::getKeyEvent(*this);
}
