// The controls and standard dialogs that build on the framework's core (tv.h): input lines,
// clusters, scroll bars, scrollers, list viewers and boxes, collections, history lists and the
// file dialog.
#pragma once

#include "tv/checkboxes.h"
#include "tv/cluster.h"
#include "tv/collection.h"
#include "tv/filecollection.h"
#include "tv/filedialog.h"
#include "tv/fileinfopane.h"
#include "tv/fileinputline.h"
#include "tv/filelist.h"
#include "tv/history.h"
#include "tv/historylist.h"
#include "tv/historywindow.h"
#include "tv/inputline.h"
#include "tv/listbox.h"
#include "tv/listviewer.h"
#include "tv/nscollection.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/scroller.h"
#include "tv/sitem.h"
#include "tv/sortedlistbox.h"
