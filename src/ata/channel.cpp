/*
 * Defines the shared channel, which starts at 170h/376h with the master selected.
 */
#include "ata/channel.h"

Channel channel;
