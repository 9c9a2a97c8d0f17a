/*
 * Tests the history store directly, without any views: strings are kept per id, oldest first,
 * within one byte budget shared by all the lists. The budget, historySize, is a global that one
 * test shrinks, so the fixture saves it before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tv/historylist.h"

namespace {

class HistoryList : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSize = historySize;
        initHistory();
    }
    void TearDown() override {
        historySize = savedSize;
        doneHistory();
    }
    // Walks from index 0 to the count, so the result is in the store's own order, oldest first.
    static std::vector<std::string> list(unsigned char id) {
        std::vector<std::string> out;
        for (int i = 0; i < historyCount(id); ++i) out.emplace_back(historyStr(id, i));
        return out;
    }
    unsigned short savedSize = 0;
};

TEST_F(HistoryList, KeepsStringsPerIdOldestFirst) {
    historyAdd(100, "first.ini");
    historyAdd(7, "other");
    historyAdd(100, "second.ini");
    EXPECT_EQ(list(100), (std::vector<std::string>{"first.ini", "second.ini"}));
    EXPECT_EQ(list(7), (std::vector<std::string>{"other"}));
    EXPECT_EQ(historyCount(8), 0);
    // Two entries have the indexes 0 and 1; an index outside that range on either side gives null.
    EXPECT_EQ(historyStr(100, 2), nullptr);
    EXPECT_EQ(historyStr(100, -1), nullptr);
}

TEST_F(HistoryList, RepeatedStringMovesToTheEndAndEmptyIsIgnored) {
    historyAdd(1, "a");
    historyAdd(1, "b");
    historyAdd(2, "a");
    // The repeat moves "a" behind "b" in list 1 and leaves the equal string in list 2 alone.
    historyAdd(1, "a");
    historyAdd(1, "");
    EXPECT_EQ(list(1), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list(2), (std::vector<std::string>{"a"}));
}

TEST_F(HistoryList, OldestStringsOfAnyListGiveWayWhenTheBudgetIsFull) {
    historySize = 20;       // every string costs its length + 3
    historyAdd(1, "aaaa");  // 7
    historyAdd(2, "bbbb");  // 7, 14 in all
    // 14 + 7 is 21, one over the budget, so the oldest string goes and 14 bytes remain in use. Age
    // counts across lists, not within one.
    historyAdd(1, "cccc");  // 7: "aaaa" must go
    EXPECT_EQ(list(1), (std::vector<std::string>{"cccc"}));
    EXPECT_EQ(list(2), (std::vector<std::string>{"bbbb"}));
    historyAdd(3, std::string(17, 'x').c_str());  // 20: takes the whole budget
    EXPECT_EQ(historyCount(1), 0);
    EXPECT_EQ(historyCount(2), 0);
    EXPECT_EQ(historyCount(3), 1);
    // 18 + 3 is 21, which could not fit even in an empty store. It is refused before anything is
    // evicted, so the 17 characters survive.
    historyAdd(3, std::string(18, 'y').c_str());  // larger than the budget: not kept
    EXPECT_EQ(list(3), (std::vector<std::string>{std::string(17, 'x')}));
}

TEST_F(HistoryList, ClearEmptiesEveryList) {
    historyAdd(1, "a");
    historyAdd(2, "b");
    clearHistory();
    EXPECT_EQ(historyCount(1), 0);
    EXPECT_EQ(historyCount(2), 0);
}

}  // namespace
