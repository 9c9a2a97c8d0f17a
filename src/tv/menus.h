// Menus: items with hot letters, key texts and commands, sub-menus and separators, shown in a
// menu bar and in boxes that drop from it.
//
//   new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
//                     *new TMenuItem("~O~pen", cmOpen, kbF3, hcNoContext, "F3") +
//                     newLine() +
//                     *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X"));
#pragma once

#include "tv/view.h"

class TMenu;

class TMenuItem {
  public:
    // A command item; `p` is the key text shown at its right.
    TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx = hcNoContext,
              const char* p = nullptr, TMenuItem* aNext = nullptr);
    // An item that opens a sub-menu.
    TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx = hcNoContext,
              TMenuItem* aNext = nullptr);
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    // Appends an item (or a chain) at the end of this chain.
    void append(TMenuItem* aNext);
    bool isSeparator() const { return name == nullptr; }

    TMenuItem* next;
    const char* name;  // 0 for a separator
    ushort command;    // 0 for a sub-menu
    Boolean disabled;
    ushort keyCode;
    ushort helpCtx;
    union {
        const char* param;
        TMenu* subMenu;
    };
};

// A separator line.
TMenuItem& newLine();

class TSubMenu : public TMenuItem {
  public:
    TSubMenu(const char* nm, ushort key, ushort helpCtx = hcNoContext);
};

// Items go into the last sub-menu of the chain; sub-menus are chained; items are chained.
TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);
TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2);

class TMenu {
  public:
    TMenu() : items(nullptr), deflt(nullptr) {}
    explicit TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}
    TMenu(TMenuItem& itemList, TMenuItem& TheDefault) : items(&itemList), deflt(&TheDefault) {}
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem* items;
    TMenuItem* deflt;
};

class TMenuView : public TView {
  public:
    TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent = nullptr);
    explicit TMenuView(const TRect& bounds);

    // Runs the menu modally; the chosen command, or 0.
    ushort execute() override;
    // The item whose hot letter is `ch` (either case), or 0.
    TMenuItem* findItem(char ch);
    virtual TRect getItemRect(TMenuItem* item);
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // The enabled command item anywhere in the menu whose key is keyCode, or 0.
    TMenuItem* hotKey(ushort keyCode);
    TMenuView* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    TMenuView* parentMenu;
    TMenu* menu;
    TMenuItem* current;

  protected:
    // Colours of an item: normal, selected, disabled and selected disabled.
    ushort itemColor(const TMenuItem* item, bool selected);

  private:
    friend class TMenuBox;
    TMenuItem* itemAt(TPoint localPoint);
    void moveCurrent(int direction);
    void updateDisabled(TMenu* m);
    bool reopen_ = false;
};

class TMenuBar : public TMenuView {
  public:
    TMenuBar(const TRect& bounds, TMenu* aMenu);
    TMenuBar(const TRect& bounds, TSubMenu& aMenu);
    ~TMenuBar() override;

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};

class TMenuBox : public TMenuView {
  public:
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};
