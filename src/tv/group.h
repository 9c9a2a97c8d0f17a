// TGroup: a view made of views. Its views form a ring in Z-order: first() is the front view,
// `last` the one at the back, and each view's `next` is the one behind it. Inserting puts a view
// in front; Tab moves the focus in the order of insertion.
#pragma once

#include "tv/view.h"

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
