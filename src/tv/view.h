// TView: a rectangle of the screen that draws itself and answers events. Views live in groups
// (TGroup, below); coordinates are relative to the owner, colours go through the palettes of the
// owner chain, and everything written is clipped to what the view shows of itself.
#pragma once

#include <functional>

#include "tv/commandset.h"
#include "tv/drawbuffer.h"
#include "tv/event.h"
#include "tv/object.h"
#include "tv/objects.h"
#include "tv/palette.h"
#include "tv/streams.h"
#include "tv/tvtypes.h"

class TGroup;

// State flags (TView::state).
inline constexpr ushort sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004,
                        sfShadow = 0x008, sfActive = 0x010, sfSelected = 0x020, sfFocused = 0x040,
                        sfDragging = 0x080, sfDisabled = 0x100, sfModal = 0x200, sfDefault = 0x400,
                        sfExposed = 0x800;

// Option flags (TView::options).
inline constexpr ushort ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004,
                        ofFramed = 0x008, ofPreProcess = 0x010, ofPostProcess = 0x020,
                        ofBuffered = 0x040, ofTileable = 0x080, ofCenterX = 0x100,
                        ofCenterY = 0x200, ofCentered = 0x300, ofValidate = 0x400;

// Grow modes (TView::growMode): which sides follow the owner when it changes size.
inline constexpr uchar gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
                       gfGrowAll = 0x0F, gfGrowRel = 0x10;

// Drag modes (TView::dragMode, dragView).
inline constexpr uchar dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20,
                       dmLimitHiX = 0x40, dmLimitHiY = 0x80, dmLimitAll = 0xF0;

// Events that go to the focused view, and those that go to the view under the mouse.
inline constexpr ushort focusedEvents = evKeyboard | evCommand;
inline constexpr ushort positionalEvents = evMouse;

class TView : public TObject, public TStreamable {
  public:
    enum phaseType { phFocused, phPreProcess, phPostProcess };
    enum selectMode { normalSelect, enterSelect, leaveSelect };

    explicit TView(const TRect& bounds);
    ~TView() override;
    void shutDown() override;

    // Geometry.
    virtual void sizeLimits(TPoint& min, TPoint& max);
    TRect getBounds() const;
    TRect getExtent() const;
    TRect getClipRect() const;
    Boolean mouseInView(TPoint mouse);
    Boolean containsMouse(TEvent& event);
    void locate(TRect& bounds);
    virtual void dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize);
    virtual void calcBounds(TRect& bounds, TPoint delta);
    virtual void changeBounds(const TRect& bounds);
    void growTo(int x, int y);
    void moveTo(int x, int y);
    void setBounds(const TRect& bounds);
    TPoint makeGlobal(TPoint source);
    TPoint makeLocal(TPoint source);

    virtual ushort getHelpCtx();
    virtual Boolean valid(ushort command);

    // Drawing.
    void hide();
    void show();
    virtual void draw();
    void drawView();
    Boolean exposed();
    void drawHide(TView* lastView);
    void drawShow(TView* lastView);
    void drawUnderRect(TRect& r, TView* lastView);
    void drawUnderView(Boolean doShadow, TView* lastView);
    void writeBuf(short x, short y, short w, short h, const void* b);
    void writeBuf(short x, short y, short w, short h, const TDrawBuffer& b);
    void writeChar(short x, short y, char c, uchar color, short count);
    void writeLine(short x, short y, short w, short h, const TDrawBuffer& b);
    void writeLine(short x, short y, short w, short h, const void* b);
    void writeStr(short x, short y, const char* str, uchar color);

    // Cursor.
    void blockCursor();
    void normalCursor();
    virtual void resetCursor();
    void setCursor(int x, int y);
    void showCursor();
    void hideCursor();
    void drawCursor();

    // Data records: dataSize bytes exchanged with setData/getData.
    virtual ushort dataSize();
    virtual void getData(void* rec);
    virtual void setData(void* rec);

    virtual void awaken();

    // Events.
    void clearEvent(TEvent& event);
    Boolean eventAvail();
    virtual void getEvent(TEvent& event);
    virtual void handleEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    void keyEvent(TEvent& event);
    Boolean mouseEvent(TEvent& event, ushort mask);

    // The enabled commands (shared by all views).
    static Boolean commandEnabled(ushort command);
    static void disableCommands(TCommandSet& commands);
    static void enableCommands(TCommandSet& commands);
    static void disableCommand(ushort command);
    static void enableCommand(ushort command);
    static void getCommands(TCommandSet& commands);
    static void setCommands(TCommandSet& commands);
    static void setCmdState(TCommandSet& commands, Boolean enable);

    // Modal execution.
    virtual void endModal(ushort command);
    virtual ushort execute();
    TView* TopView();

    // Colours: getColor maps one index (low byte) or two (both bytes) to attributes.
    ushort getColor(ushort color);
    virtual TPalette& getPalette() const;
    virtual TColorAttr mapColor(uchar index);

    // State and focus.
    Boolean getState(ushort aState) const;
    void select();
    virtual void setState(ushort aState, Boolean enable);
    Boolean focus();

    // Z-order among the owner's views.
    TView* nextView();
    TView* prevView();
    TView* prev();
    void makeFirst();
    void putInFrontOf(TView* Target);

    // Streaming.
    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    TView* next;
    TPoint size;
    ushort options;
    ushort eventMask;
    ushort state;
    TPoint origin;
    TPoint cursor;
    uchar growMode;
    uchar dragMode;
    ushort helpCtx;
    TGroup* owner;

    static Boolean commandSetChanged;
    static TCommandSet curCommandSet;
    static TView* TheTopView;
    static Boolean showMarkers;
    // Drawn for colour indexes that the palettes do not map.
    static uchar errorAttr;
    // Shadows: cells to the right and below a view with sfShadow, drawn in shadowAttr.
    static TPoint shadowSize;
    static uchar shadowAttr;

  protected:
    explicit TView(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    void moveGrow(TPoint p, TPoint s, TRect& limits, TPoint minSize, TPoint maxSize, uchar mode);
    void change(uchar mode, TPoint delta, TPoint& p, TPoint& s, ushort ctrlState);
    void writeCells(int x, int y, int w, const TScreenCell* cells);
};

// Sends an event to `receiver`; returns the view that handled it (found in infoPtr), or 0.
TView* message(TView* receiver, ushort what, ushort command, void* infoPtr);

// TGroup: a view made of views. Its views form a ring in Z-order: first() is the front view,
// `last` the one at the back, and each view's `next` is the one behind it. Inserting puts a view
// in front; Tab moves the focus in the order of insertion. A view and the group that owns it
// work as one: the view moves, draws and takes the focus through its owner, the group does all
// of it through its views, so both are declared here (the group's code is group.cpp).
class TGroup : public TView {
  public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;
    void shutDown() override;

    ushort execView(TView* p);
    ushort execute() override;

    void insert(TView* p);
    void insertBefore(TView* p, TView* Target);
    void insertView(TView* p, TView* Target);
    void remove(TView* p);
    void removeView(TView* p);

    TView* first();
    TView* at(short index);
    short indexOf(TView* p);
    TView* firstMatch(ushort aState, ushort aOptions);
    TView* firstThat(Boolean (*func)(TView*, void*), void* args);
    void forEach(void (*func)(TView*, void*), void* args);
    // The same walks for any callable (front to back).
    template <class F>
    void forEachView(F f);

    void resetCurrent();
    void setCurrent(TView* p, selectMode mode);
    void selectNext(Boolean forwards);
    Boolean focusNext(Boolean forwards);
    TView* findNext(Boolean forwards);
    Boolean matches(TView* p);

    void setState(ushort aState, Boolean enable) override;
    void handleEvent(TEvent& event) override;
    void changeBounds(const TRect& bounds) override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void draw() override;
    void drawSubViews(TView* p, TView* bottom);
    void redraw();
    void lock();
    void unlock();
    void resetCursor() override;
    void endModal(ushort command) override;
    virtual void eventError(TEvent& event);
    ushort getHelpCtx() override;
    Boolean valid(ushort command) override;
    void awaken() override;

    // Kept for the documented interface; views draw straight to the screen.
    void freeBuffer() {}
    void getBuffer() {}

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    TView* current;
    TView* last;
    // The part of the group being drawn, in its own coordinates.
    TRect clip;
    phaseType phase;
    TScreenCell* buffer;
    uchar lockFlag;
    ushort endState;

  protected:
    explicit TGroup(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
    // What opstream::peerIndexes holds while this group writes its views.
    std::function<ushort(const TView*)> peerIndexer();

  private:
    void focusView(TView* p, Boolean enable);
    void selectView(TView* p, Boolean enable);
};

template <class F>
void TGroup::forEachView(F f) {
    if (last == nullptr) return;
    TView* p = last->next;
    TView* const term = last;
    for (;;) {
        TView* following = p->next;
        bool atEnd = p == term;
        f(p);
        if (atEnd || last == nullptr) break;
        p = following;
    }
}
