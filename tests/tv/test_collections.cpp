/*
 * Checks the plain and the sorted collection of untyped pointers: order, growth, searching, and
 * who frees the items. Tests where the collection owns its items fill it with heap strings from
 * copyOf; those that use local arrays set shouldDelete to false first, since such items must not
 * be freed. Two small subclasses help: one counts the calls to freeItem, the other supplies the
 * comparison that the sorted collection needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tv/nscollection.h"

namespace {

// Allocates with new[], so a string that leaves a collection unfreed has to be released with
// delete[].
char* copyOf(const char* s) {
    char* p = new char[std::strlen(s) + 1];
    std::strcpy(p, s);
    return p;
}

// Each item must be non-null, because a std::string can't be built from a null pointer.
std::vector<std::string> texts(const TNSCollection& c) {
    std::vector<std::string> out;
    for (ccIndex i = 0; i < c.getCount(); ++i) out.emplace_back(static_cast<const char*>(c.at(i)));
    return out;
}

// A collection that counts what it is asked to free, so a test sees ownership at work.
class CountingCollection : public TNSCollection {
  public:
    CountingCollection(ccIndex limit, ccIndex delta) : TNSCollection(limit, delta) {}
    int freed = 0;

  private:
    // Counts first and then lets the base class release the memory, so the tests see real frees
    // and not just calls.
    void freeItem(void* item) override {
        ++freed;
        TNSCollection::freeItem(item);
    }
};

class SortedStrings : public TNSSortedCollection {
  public:
    SortedStrings() : TNSSortedCollection(4, 4) {}
    // Frees the strings here, so tests that use this class don't call freeAll themselves.
    ~SortedStrings() override { freeAll(); }

  private:
    int compare(void* a, void* b) override {
        return std::strcmp(static_cast<char*>(a), static_cast<char*>(b));
    }
};

TEST(Collection, InsertsAtTheEndAndAtAPlaceAndGrowsByDelta) {
    TNSCollection c(2, 3);
    c.insert(copyOf("b"));
    c.insert(copyOf("d"));
    c.atInsert(0, copyOf("a"));  // the third item outgrows the first two slots
    c.atInsert(2, copyOf("c"));
    // Index 4 equals the count at this point, which is still a valid place and means appending.
    c.atInsert(4, copyOf("e"));
    EXPECT_EQ(texts(c), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    c.freeAll();
    EXPECT_EQ(c.getCount(), 0);
}

TEST(Collection, CollectionWithoutGrowthStillTakesItems) {
    // One slot and a growth step of zero: the second insert has to find room although the step
    // adds none.
    TNSCollection c(1, 0);
    for (const char* s : {"x", "y", "z"}) c.insert(copyOf(s));
    EXPECT_EQ(texts(c), (std::vector<std::string>{"x", "y", "z"}));
    c.freeAll();
}

TEST(Collection, RemoveKeepsTheItemFreeReleasesIt) {
    CountingCollection c(4, 4);
    char* a = copyOf("a");
    char* b = copyOf("b");
    char* d = copyOf("d");
    c.insert(a);
    c.insert(b);
    c.insert(d);
    EXPECT_EQ(c.indexOf(b), 1);
    // Removing only takes the pointer out. The string is the test's again, which is why it is
    // deleted by hand below.
    c.atRemove(1);
    EXPECT_EQ(c.indexOf(b), ccNotFound);
    EXPECT_EQ(c.freed, 0);
    delete[] b;
    // Finds the item by its pointer, takes it out and frees it. That leaves "d" at index 0 for
    // atFree.
    c.free(a);
    EXPECT_EQ(c.freed, 1);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"d"}));
    c.atFree(0);
    EXPECT_EQ(c.freed, 2);
    EXPECT_EQ(c.getCount(), 0);
}

TEST(Collection, ShutDownFreesOrOnlyForgetsAsShouldDeleteSays) {
    CountingCollection owning(4, 4);
    owning.insert(copyOf("a"));
    owning.insert(copyOf("b"));
    owning.shutDown();
    EXPECT_EQ(owning.freed, 2);
    EXPECT_EQ(owning.getCount(), 0);

    char kept[] = "kept";
    CountingCollection borrowing(4, 4);
    // The item is a local array, so freeing it would be undefined behaviour. shutDown must empty
    // the collection and leave the item alone.
    borrowing.shouldDelete = false;
    borrowing.insert(kept);
    borrowing.shutDown();
    EXPECT_EQ(borrowing.freed, 0);
    EXPECT_EQ(borrowing.getCount(), 0);
}

TEST(Collection, IndexesOutsideTheCollectionChangeNothing) {
    CountingCollection c(2, 2);
    char a[] = "a";
    c.shouldDelete = false;
    c.insert(a);
    // With one item only index 0 exists; -1 and 1 are the nearest wrong ones on either side.
    EXPECT_EQ(c.at(-1), nullptr);
    EXPECT_EQ(c.at(1), nullptr);
    c.atRemove(1);
    c.atFree(-1);
    c.atPut(5, a);
    // Place 1 would append, but 3 would leave a gap, so the insert is refused.
    c.atInsert(3, a);
    c.free(nullptr);
    EXPECT_EQ(c.getCount(), 1);
    EXPECT_EQ(c.freed, 0);
}

TEST(Collection, FirstThatLastThatForEachAndPack) {
    TNSCollection c(4, 4);
    c.shouldDelete = false;
    char a1[] = "a1", b[] = "b", a2[] = "a2";
    c.insert(a1);
    c.insert(b);
    c.insert(a2);
    auto startsWithA = [](void* item, void*) { return static_cast<char*>(item)[0] == 'a'; };
    EXPECT_EQ(c.firstThat(startsWithA, nullptr), a1);
    EXPECT_EQ(c.lastThat(startsWithA, nullptr), a2);
    auto startsWithZ = [](void* item, void*) { return static_cast<char*>(item)[0] == 'z'; };
    EXPECT_EQ(c.firstThat(startsWithZ, nullptr), nullptr);

    std::string joined;
    // The lambda captures nothing so that it can be passed as a plain function pointer; the string
    // it adds to arrives through the second argument.
    c.forEach(
        [](void* item, void* arg) { *static_cast<std::string*>(arg) += static_cast<char*>(item); },
        &joined);
    EXPECT_EQ(joined, "a1ba2");

    // Puts a null in place of "b". pack then drops the empty slot and keeps the order of the rest.
    c.atPut(1, nullptr);
    c.pack();
    EXPECT_EQ(texts(c), (std::vector<std::string>{"a1", "a2"}));
}

TEST(SortedCollection, InsertKeepsOrderAndSearchFindsPlaces) {
    SortedStrings s;
    for (const char* t : {"delta", "alpha", "charlie", "bravo"}) s.insert(copyOf(t));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));

    ccIndex at = -1;
    char charlie[] = "charlie", cat[] = "cat", zulu[] = "zulu";
    EXPECT_TRUE(s.search(charlie, at));
    EXPECT_EQ(at, 2);
    // A failed search still sets the index to where the key would go: "cat" belongs at 2, between
    // "bravo" and "charlie", and "zulu" at 4, past the end.
    EXPECT_FALSE(s.search(cat, at));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(s.search(zulu, at));
    EXPECT_EQ(at, 4);
    EXPECT_EQ(s.indexOf(charlie), 2);  // by key, not by pointer
    EXPECT_EQ(s.indexOf(cat), ccNotFound);
}

TEST(SortedCollection, EqualKeyIsRefusedUnlessDuplicatesAreAllowed) {
    SortedStrings s;
    char* first = copyOf("same");
    s.insert(first);
    char* second = copyOf("same");
    // The result is the index of the equal item already there, so the caller must compare the
    // count to see that nothing was added.
    EXPECT_EQ(s.insert(second), 0);
    EXPECT_EQ(s.getCount(), 1);
    EXPECT_EQ(s.at(0), first);
    delete[] second;  // refused, so still ours

    s.duplicates = true;
    char* third = copyOf("same");
    s.insert(third);
    EXPECT_EQ(s.getCount(), 2);
    // The new item may land before or after its equal, so both places are accepted.
    EXPECT_EQ(s.indexOf(third), s.at(0) == third ? 0 : 1);
    // With duplicates allowed, the key alone no longer decides: each pointer must be found at its
    // own index.
    EXPECT_NE(s.indexOf(first), s.indexOf(third));
}

}  // namespace
