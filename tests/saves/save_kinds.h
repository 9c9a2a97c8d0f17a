// Every kind of file MORV saves, each through its own save function, with two contents to
// switch between: a small one and one of several pages (long enough to be caught half written),
// different in every byte position that both have, so that a mix of the two shows.
//
// The kinds need XMS (the buffer and the defect lists live there): a SaveKinds is made after
// the virtual PC and the XMS registry are up, and is used from forked children as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SaveKind {
    std::string name;
    // Saves content `variant` (0 small, 1 large) to `path`; true when the save says it wrote.
    std::function<bool(const std::string& path, int variant)> save;
};

class SaveKinds {
  public:
    SaveKinds();
    ~SaveKinds();
    SaveKinds(const SaveKinds&) = delete;
    SaveKinds& operator=(const SaveKinds&) = delete;

    const std::vector<SaveKind>& all() const { return kinds_; }

  private:
    struct Sources;
    std::unique_ptr<Sources> sources_;
    std::vector<SaveKind> kinds_;
};
