// Every hot key that the menus show, pressed on the empty desktop: it must become its menu
// command, which the dispatch table routes, and never open a submenu instead (a submenu's
// letter taken from a keyboard layout position must not shadow a hot key). The key goes through
// the application's routing (menu bar, status line, desktop) but not on to the handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/service_app_fixture.h"
#include "services/commands.h"
#include "tv/menus.h"

namespace {

struct HotKey {
    ushort key;
    ushort command;
    std::string item;
};

// The items of the menu bar's submenus that have a hot key.
std::vector<HotKey> menuHotKeys() {
    std::vector<HotKey> keys;
    for (TMenuItem* sub = TProgram::menuBar->menu->items; sub != nullptr; sub = sub->next) {
        if (sub->subMenu == nullptr) continue;
        for (TMenuItem* item = sub->subMenu->items; item != nullptr; item = item->next) {
            if (!item->isSeparator() && item->keyCode != 0 && item->command != 0) {
                keys.push_back({item->keyCode, item->command, cp866ToUtf8(item->name)});
            }
        }
    }
    return keys;
}

bool isTerminalWindowCommand(ushort command) {
    for (ushort own :
         {cmTerminalClear, cmTerminalReceive, cmTerminalWrap, cmComParams, cmLogOpen, cmLogClose}) {
        if (command == own) return true;
    }
    return false;
}

std::string keyName(const HotKey& hotKey) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04Xh", hotKey.key);
    return hotKey.item + " (" + hex + ")";
}

TEST_F(ServiceAppTest, EveryHotKeyOfTheMenusReachesItsCommandFromTheDesktop) {
    int waits = 0;  // a submenu (or anything else) that waited for the user
    backend_->setStarvedHandler([&] {
        ++waits;
        std::string screen;  // as drawn, whether or not presented yet
        for (int y = 0; y < TScreen::screenHeight; ++y) screen += text(y) + "\n";
        screens_.push_back(screen);
        backend_->injectKey(kbEsc);
    });
    const std::vector<HotKey> keys = menuHotKeys();
    ASSERT_FALSE(keys.empty());
    for (const HotKey& hotKey : keys) {
        SCOPED_TRACE(keyName(hotKey));
        const int waitsBefore = waits;
        backend_->injectKey(hotKey.key);
        TEvent event{};
        app_->getEvent(event);
        ASSERT_EQ(event.what, evKeyDown);
        ASSERT_EQ(event.keyDown.keyCode, hotKey.key);
        app_->TApplication::handleEvent(event);
        EXPECT_EQ(waits, waitsBefore)
            << "the key opened something that waited:\n"
            << (waits > waitsBefore ? screens_[static_cast<size_t>(waitsBefore)] : "");
        if (!TView::commandEnabled(hotKey.command)) {
            // A command that is off on the desktop (the terminal's, while no terminal is open):
            // its key does nothing at all there.
            EXPECT_FALSE(TProgram::eventPending());
            continue;
        }
        // The menu bar puts its hot keys' commands back into the queue.
        TEvent command = event;
        if (command.what != evCommand && TProgram::eventPending()) app_->getEvent(command);
        EXPECT_EQ(command.what, evCommand);
        EXPECT_EQ(command.message.command, hotKey.command);
        // The application object routes it (its handler may still be on its way), except the
        // terminal window's own commands, which that window takes itself.
        if (!isTerminalWindowCommand(hotKey.command)) {
            EXPECT_NE(findCommandRoute(hotKey.command), nullptr);
        }
    }
}

}  // namespace
