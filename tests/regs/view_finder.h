// The n-th view of a type among a group's views, in insertion order (Tab order).
#pragma once

#include <vector>

#include "tv/view.h"

template <class T>
T* nthView(TGroup* group, int n) {
    std::vector<T*> found;
    // forEachView walks from the front, the view inserted last.
    group->forEachView([&](TView* p) {
        if (auto* view = dynamic_cast<T*>(p)) found.insert(found.begin(), view);
    });
    return n >= 0 && n < static_cast<int>(found.size()) ? found[n] : nullptr;
}
