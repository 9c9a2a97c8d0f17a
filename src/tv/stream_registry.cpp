// The framework's own streamable classes. They are registered here, together, because a class
// registered in a file of its own would be left out of the program whenever nothing else of that
// file is used.
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/frame.h"
#include "tv/label.h"
#include "tv/statictext.h"
#include "tv/streams.h"
#include "tv/window.h"

void registerCoreStreamables() {
    static TStreamableClass rView(TView::name, TView::build);
    static TStreamableClass rGroup(TGroup::name, TGroup::build);
    static TStreamableClass rFrame(TFrame::name, TFrame::build);
    static TStreamableClass rWindow(TWindow::name, TWindow::build);
    static TStreamableClass rDialog(TDialog::name, TDialog::build);
    static TStreamableClass rButton(TButton::name, TButton::build);
    static TStreamableClass rStaticText(TStaticText::name, TStaticText::build);
    static TStreamableClass rLabel(TLabel::name, TLabel::build);
    static TStreamableClass rBackground(TBackground::name, TBackground::build);
}
