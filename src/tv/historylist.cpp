/*
 * Keeps recent strings of all lists in one queue ordered by age and limited by a byte budget.
 * historyAdd removes duplicates, evicts from the front and appends at the back, while the lookups
 * walk the queue and pick out one id. The running total must equal the summed cost of the entries,
 * so additions and removals adjust both together.
 */
#include "tv/historylist.h"

#include <cstring>
#include <deque>
#include <string>

unsigned short historySize = 1024;

namespace {

struct HistoryEntry {
    unsigned char id;
    std::string text;
};

// What one string costs of the budget: the text, its terminator, the list id and a length byte.
size_t entryCost(const std::string& text) {
    return text.size() + 3;
}

struct HistoryStore {
    std::deque<HistoryEntry> entries;  // oldest first
    size_t used = 0;

    void clear() {
        entries.clear();
        used = 0;
    }
    // The cost is subtracted first because it is computed from the entry about to go.
    void eraseAt(size_t i) {
        used -= entryCost(entries[i].text);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

HistoryStore& store() {
    static HistoryStore instance;
    return instance;
}

}  // namespace

void initHistory() {
    store().clear();
}

void doneHistory() {
    store().clear();
}

void clearHistory() {
    store().clear();
}

void historyAdd(unsigned char id, const char* str) {
    if (str == nullptr || *str == '\0') return;
    // Copied before anything is erased, since the argument may point at a string inside the store.
    std::string text(str);
    if (entryCost(text) > historySize) return;
    HistoryStore& s = store();
    // Walking backwards keeps the indexes still to be visited valid after an erase. Duplicates go
    // before the budget check, so their bytes count as free.
    for (size_t i = s.entries.size(); i-- > 0;)
        if (s.entries[i].id == id && s.entries[i].text == text) s.eraseAt(i);
    while (!s.entries.empty() && s.used + entryCost(text) > historySize) s.eraseAt(0);
    s.used += entryCost(text);
    s.entries.push_back({id, std::move(text)});
}

// The index counts down on matching entries alone: with ids 1, 2, 1 in the queue, index 1 of list
// 1 is the third entry.
const char* historyStr(unsigned char id, int index) {
    if (index < 0) return nullptr;
    for (const HistoryEntry& e : store().entries)
        if (e.id == id && index-- == 0) return e.text.c_str();
    return nullptr;
}

int historyCount(unsigned char id) {
    int count = 0;
    for (const HistoryEntry& e : store().entries)
        if (e.id == id) ++count;
    return count;
}
