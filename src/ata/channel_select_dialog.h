// Choosing the channel and the device that every later command goes to: the primary,
// secondary and PC-3000 presets, an external controller whose ports are typed in or found by
// the PCI search, master or slave. The chosen ports are saved at once; the device is not, so
// every run starts with the master.
#pragma once

#include <cstdint>
#include <string>

// cmSelectInterface: runs the "Выбор порта" dialog until the user accepts a channel or cancels.
void selectInterface();

// The pieces of the selection, each a step of the dialog loop.
struct ChannelPreset {
    uint16_t basePort;
    uint16_t controlPort;
};
constexpr int kExternalChannel = 3;
// Entries 0-2 are fixed; entry 3 is the external controller from the settings.
ChannelPreset channelPreset(int index);
// The entry shown chosen for the current base port: 0 for 1F0h, 1 for 170h, 2 for 100h, else 3.
int channelIndexFor(uint16_t basePort);
// The external entry's radio-button text (CP866).
std::string externalEntryText(uint16_t extBasePort, uint16_t extAltPort);
// Reads a port typed as hexadecimal ("%x"); false, with `port` untouched, when the text holds
// no number or one beyond FFFFh.
bool readHexPort(const char* text, uint16_t& port);
// Makes the choice current: the channel's ports, the device bit written to the device/head
// register at once, the settings saved, the register status line and the desktop redrawn. False,
// with nothing changed, when the entry has no base port ("Адреса внешнего контроллера не
// определены").
bool applyChannelChoice(int channelIndex, int deviceIndex);
// "Ввод адреса": 1 when accepted (the external ports may have changed), 0 on cancel.
int enterExternalAddress();
