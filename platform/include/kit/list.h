// Lists of shared objects in insertion order. A pass (for_each) may remove any entry, the one
// just returned included; an entry removed before its turn is skipped, and entries appended
// during the pass are reached by it.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace kit {

template <class T>
class List {
  public:
    using Ref = std::shared_ptr<T>;

    // No object is no entry: an empty slot would read as a removed one.
    void append(Ref object) {
        if (!object) return;
        entries_.push_back(std::move(object));
        ++live_;
    }

    // Removes the first entry equal to object; an object not in the list is ignored.
    void remove(const T* object) {
        if (!object) return;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].get() == object) {
                drop(i);
                return;
            }
        }
    }
    void remove(const Ref& object) { remove(object.get()); }

    bool empty() const { return live_ == 0; }
    size_t size() const { return live_; }

    void clear() {
        for (Ref& e : entries_) e.reset();
        live_ = 0;
        if (passes_ == 0) entries_.clear();
    }

    template <class F>
    void for_each(F&& visit) {
        ++passes_;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i]) continue;
            Ref keep = entries_[i];  // stays alive through its own removal
            visit(keep);
        }
        if (--passes_ == 0) compact();
    }

    // A snapshot of the live entries, for tests and tools.
    std::vector<Ref> to_vector() const {
        std::vector<Ref> out;
        for (const Ref& e : entries_)
            if (e) out.push_back(e);
        return out;
    }

  private:
    void drop(size_t i) {
        entries_[i].reset();
        --live_;
        if (passes_ == 0) compact();
    }
    void compact() {
        if (live_ == entries_.size()) return;
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r)
            if (entries_[r]) entries_[w++] = std::move(entries_[r]);
        entries_.resize(w);
    }

    std::vector<Ref> entries_;  // removed entries stay as empty slots until no pass runs
    size_t live_ = 0;
    int passes_ = 0;
};

}  // namespace kit
