// Lists: insertion order and the rules of a pass that removes or appends while it runs.
#include "kit/list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Item {
    int id;
};
using Items = kit::List<Item>;

// Reads through to_vector, not for_each, so the order checked after a pass does not depend on the
// pass under test.
std::vector<int> ids(const Items& list) {
    std::vector<int> out;
    for (const auto& e : list.to_vector()) out.push_back(e->id);
    return out;
}

TEST(List, KeepsInsertionOrderAndRemovesFirstEqual) {
    Items list;
    EXPECT_TRUE(list.empty());
    auto a = std::make_shared<Item>(Item{1});
    auto b = std::make_shared<Item>(Item{2});
    list.append(a);
    list.append(b);
    // The same object may stand in the list twice; remove(a) then takes only the front entry,
    // turning 1, 2, 1 into 2, 1.
    list.append(a);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 1}));
    list.remove(a);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1}));
    list.remove(std::make_shared<Item>(Item{2}));  // equal contents, another object
    // Null is ignored both ways; a stored null would crash ids, which dereferences each entry.
    list.remove(nullptr);
    list.append(nullptr);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.size(), 2u);
    list.remove(b);
    list.remove(a);
    EXPECT_TRUE(list.empty());
}

TEST(List, ClearEmptiesTheList) {
    Items list;
    for (int i = 0; i < 5; ++i) list.append(std::make_shared<Item>(Item{i}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(ids(list).empty());
}

using Ref = std::shared_ptr<Item>;
// What the visitor does on meeting an entry; objects holds the five entries the list starts with.
using Action = std::function<void(Items& list, std::vector<Ref>& objects, int id)>;

// Each case starts from ids 0 to 4, with o[id] the object of that id. visited is the order in
// which the pass meets entries, after is what the list holds once it ends.
TEST(List, PassVisitsEachEntryOnceWhileTheListChanges) {
    struct Case {
        const char* name;
        Action act;
        std::vector<int> visited, after;
    } cases[] = {
        {"removing the entry just returned",
         [](Items& l, std::vector<Ref>& o, int id) {
             if (id % 2 == 0) l.remove(o[id]);
         },
         {0, 1, 2, 3, 4},
         {1, 3}},
        {"an entry removed before its turn is skipped",
         [](Items& l, std::vector<Ref>& o, int id) {
             if (id == 1) l.remove(o[3]);
         },
         {0, 1, 2, 4},
         {0, 1, 2, 4}},
        {"removing an entry already passed",
         [](Items& l, std::vector<Ref>& o, int id) {
             if (id == 3) l.remove(o[0]);
         },
         {0, 1, 2, 3, 4},
         {1, 2, 3, 4}},
        {"entries appended during the pass are reached",
         [](Items& l, std::vector<Ref>&, int id) {
             if (id == 0) l.append(std::make_shared<Item>(Item{10}));
             // 11 is appended while the last entry, itself added during the pass, is being
             // visited, so the end cannot be fixed when the pass starts.
             if (id == 10) l.append(std::make_shared<Item>(Item{11}));
         },
         {0, 1, 2, 3, 4, 10, 11},
         {0, 1, 2, 3, 4, 10, 11}},
        {"clearing during the pass, then appending",
         [](Items& l, std::vector<Ref>&, int id) {
             if (id == 2) {
                 // This drops the entry being visited along with 3 and 4, yet the pass must still
                 // find 20.
                 l.clear();
                 l.append(std::make_shared<Item>(Item{20}));
             }
         },
         {0, 1, 2, 20},
         {20}},
        {"an inner pass removes entries the outer pass has not reached",
         [](Items& l, std::vector<Ref>&, int id) {
             // The inner pass removes 3 and 4 while the outer one stands at 1, so the outer goes
             // on to 2 and ends.
             if (id == 1)
                 l.for_each([&](const Ref& e) {
                     if (e->id >= 3) l.remove(e);
                 });
         },
         {0, 1, 2},
         {0, 1, 2}},
        {"the same object twice: the first entry goes",
         [](Items& l, std::vector<Ref>& o, int id) {
             if (id == 1) l.append(o[0]);
             // On the first visit to 0 the size is 5, so nothing happens. The append at 1 makes it
             // 6, and the second visit removes the front entry, not the one being visited.
             if (id == 0 && l.size() == 6) l.remove(o[0]);  // meeting the second copy
         },
         {0, 1, 2, 3, 4, 0},
         {1, 2, 3, 4, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items list;
        std::vector<Ref> objects;
        for (int i = 0; i < 5; ++i) {
            // objects keeps every item alive after its removal, so these cases test order only,
            // not lifetime.
            objects.push_back(std::make_shared<Item>(Item{i}));
            list.append(objects.back());
        }
        std::vector<int> visited;
        list.for_each([&](const Ref& e) {
            visited.push_back(e->id);
            c.act(list, objects, e->id);
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(ids(list), c.after);
        EXPECT_EQ(list.size(), c.after.size());
    }
}

TEST(List, RemovedEntryStaysAliveUntilItsVisitEnds) {
    Items list;
    std::weak_ptr<Item> watch;
    {
        auto a = std::make_shared<Item>(Item{7});
        watch = a;
        // Moving leaves the list as sole owner; watch does not keep the item alive.
        list.append(std::move(a));
    }
    list.for_each([&](const Ref& e) {
        // The list gives up its entry here, but e must stay readable until the visitor returns.
        list.remove(e);
        EXPECT_EQ(e->id, 7);
    });
    // Checked while the list still exists: the removed item must be freed by the end of the pass,
    // not with the list.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
